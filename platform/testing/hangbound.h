// The time bound of a test that guards work against a hang (work without end, or work that
// grows with what a hostile input asks for). The bound is set against a plain run of the
// same work on the same machine and build, timed by the test first, so that it stretches
// with a sanitizer's build or a loaded machine and still catches the work that does not end.
//
//     HangBound bound;
//     bound.TimePlain([&] { OpenProject(plain); });
//     const auto took = HangBound::Time([&] { OpenProject(hostile); });
//     EXPECT_TRUE(bound.Holds(took, std::chrono::milliseconds(kOutsideStepMs))) << name;
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <utility>

class HangBound {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = Clock::duration;

    // How long `work` takes.
    template <class Work>
    static Duration Time(Work&& work)
    {
        const Clock::time_point start = Clock::now();
        std::forward<Work>(work)();
        return Clock::now() - start;
    }

    // Times `work` as the plain run: the measure of the bound.
    template <class Work>
    void TimePlain(Work&& work)
    {
        m_plain = Time(std::forward<Work>(work));
    }
    // Or takes the plain run's time as the test measured it.
    void SetPlain(Duration plain) { m_plain = plain; }
    Duration Plain() const { return m_plain; }

    // What the guarded work may take: `times` plain runs (its own share of the work, and
    // the machine's pace changing meanwhile), the time its own bounds allow it (a step
    // bound, a wait it makes on purpose) and a second more.
    Duration Limit(Duration allowed = Duration::zero(), int times = 2) const
    {
        return m_plain * times + allowed + std::chrono::seconds(1);
    }

    // Success when `took` stays within Limit(allowed, times); the failure says both times.
    ::testing::AssertionResult Holds(Duration took, Duration allowed = Duration::zero(), int times = 2) const
    {
        const Duration limit = Limit(allowed, times);
        if (took < limit)
            return ::testing::AssertionSuccess();
        char text[160];
        std::snprintf(text, sizeof text, "took %.3f s, more than %.3f s (a plain run took %.3f s)", Seconds(took),
                      Seconds(limit), Seconds(m_plain));
        return ::testing::AssertionFailure() << text;
    }

private:
    static double Seconds(Duration d) { return std::chrono::duration<double>(d).count(); }

    Duration m_plain{};
};
