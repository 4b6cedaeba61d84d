// A static library with resources and no code the program calls.
