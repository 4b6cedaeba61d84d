// Anchor of the shared library: the modules are linked in whole.
