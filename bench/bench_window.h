// What the benches that run a program's window share: its pending messages handled, and a
// message box it shows during a measure taken as an error.
#pragma once

#include "bench.h"
#include "testing/testdriver.h"

#include <string>

namespace bench {

// Handles what is pending for the windows of this thread.
inline void Pump()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Message boxes are answered by the test driver (with their default button) and recorded:
// a box `who` shows during a measure is an error it reports, which ends the bench.
class NoMessageBox {
public:
    explicit NoMessageBox(const char* who = "the window") : m_who(who), m_before(TestDriver::MessageBoxes().size()) {}
    void Check() const
    {
        const auto& boxes = TestDriver::MessageBoxes();
        if (boxes.size() > m_before)
            Fail(std::string(m_who) + " reported: " + (const char*)boxes[m_before].text);
    }

private:
    const char* m_who;
    size_t m_before;
};

} // namespace bench
