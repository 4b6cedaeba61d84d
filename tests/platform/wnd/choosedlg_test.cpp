// The colour and font dialogs: what the programs read back after the person chose,
// through the test driver and through the dialogs a person sees.
#include "testing/testdriver.h"
#include "ui/wnd/testhooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstring>

namespace {

// Accepts the next Qt dialog that opens, as a person pressing OK at once.
void AcceptNextQtDialog(int tries = 250)
{
    // Each check is a fresh 20 ms one-shot timer, so nothing blocks while the dialog's loop runs;
    // after 250 retries by default (about five seconds) it stops, and whatever opens later is left
    // for the test to deal with.
    QTimer::singleShot(20, [tries] {
        if (auto* dlg = TestDriver::ShownQtDialog()) dlg->accept();
        else if (tries > 0) AcceptNextQtDialog(tries - 1);
    });
}

TEST(ColorDialog, StartsOnTheGivenColourAndGivesTheChosenOne)
{
    // Answers are used in order: the first dialog gets RGB(10, 20, 30) and OK, and CLR_NONE makes
    // the second return IDCANCEL.
    TestDriver::AnswerColorDialogs({RGB(10, 20, 30), CLR_NONE});
    CColorDialog white(RGB(255, 255, 255), CC_FULLOPEN);
    EXPECT_TRUE(white.m_cc.Flags & CC_RGBINIT);
    ASSERT_EQ(white.DoModal(), IDOK);
    EXPECT_EQ(white.GetColor(), RGB(10, 20, 30));

    // A cancelled dialog leaves GetColor on its starting colour, here 0.
    CColorDialog black;  // colour 0: the dialog starts on black without CC_RGBINIT
    EXPECT_FALSE(black.m_cc.Flags & CC_RGBINIT);
    EXPECT_EQ(black.DoModal(), IDCANCEL);
    EXPECT_EQ(black.GetColor(), RGB(0, 0, 0));

    // The driver records every colour dialog in order, with the starting colour and flags it was
    // given.
    ASSERT_EQ(TestDriver::ColorDialogs().size(), 2u);
    EXPECT_EQ(TestDriver::ColorDialogs()[0].initial, RGB(255, 255, 255));
    EXPECT_TRUE(TestDriver::ColorDialogs()[0].flags & CC_FULLOPEN);
}

TEST(FontDialog, GivesTheChosenFontSizeAndColour)
{
    LOGFONT lf = {};
    lf.lfHeight = -70;
    lf.lfWeight = FW_NORMAL;
    lf.lfOutPrecision = 3;
    std::strcpy(lf.lfFaceName, "Arial");
    // The first answer changes height, weight and colour and returns true for OK; the second
    // returns false, so the `cancelled` dialog below gets IDCANCEL.
    TestDriver::AnswerFontDialogs({[](LOGFONT& f, COLORREF& colour) {
                                       f.lfHeight = -32;
                                       f.lfWeight = FW_BOLD;
                                       colour = RGB(255, 0, 0);
                                       return true;
                                   },
                                   [](LOGFONT&, COLORREF&) { return false; }});
    CFontDialog dlg(&lf, CF_SCREENFONTS | CF_EFFECTS | CF_NOSCRIPTSEL | CF_FORCEFONTEXIST);
    // The colour set here before DoModal is the one the driver records as the dialog's starting
    // colour.
    dlg.m_cf.rgbColors = RGB(0, 0, 255);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(TestDriver::FontDialogs().size(), 1u);
    const auto& asked = TestDriver::FontDialogs()[0];
    EXPECT_TRUE(asked.hasFont);
    EXPECT_EQ(asked.font.lfHeight, -70);
    EXPECT_EQ(asked.colour, RGB(0, 0, 255));

    LOGFONT chosen = {};
    dlg.GetCurrentFont(&chosen);
    EXPECT_EQ(chosen.lfHeight, -32);
    EXPECT_EQ(chosen.lfOutPrecision, 3) << "fields the dialog does not show are kept";
    EXPECT_STREQ(dlg.GetFaceName(), "Arial");
    // A height of -32 pixels at 96 DPI is 32 * 72 / 96 = 24 points, or 240 tenths.
    EXPECT_EQ(dlg.GetSize(), 240) << "tenths of a point at 96 DPI";
    EXPECT_TRUE(dlg.IsBold());
    EXPECT_EQ(dlg.GetColor(), RGB(255, 0, 0));

    CFontDialog cancelled;
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // The default-constructed dialog passes no LOGFONT, so its record, the second, has no font.
    EXPECT_FALSE(TestDriver::FontDialogs()[1].hasFont);
}

TEST(FontDialog, ThePersonsDialogKeepsAnUnchangedFont)
{
    TestDriver::Pump();  // the application exists before the timers start
    // With both hooks cleared, DoModal shows Qt's real dialogs instead of taking the driver's
    // answers.
    vafx::SetFontDialogHook(nullptr);
    vafx::SetColorDialogHook(nullptr);
    LOGFONT lf = {};
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    lf.lfUnderline = 1;
    std::strcpy(lf.lfFaceName, "Arial");
    CFontDialog font(&lf);
    font.m_cf.rgbColors = RGB(0, 128, 0);
    // The acceptor is armed before DoModal because DoModal does not return until the dialog
    // closes.
    AcceptNextQtDialog();
    const INT_PTR fontAnswer = font.DoModal();
    CColorDialog colour(RGB(12, 34, 56));
    AcceptNextQtDialog();
    const INT_PTR colourAnswer = colour.DoModal();
    // The driver's hooks come back for the tests after this one.
    TestDriver::Reset();
    ASSERT_EQ(fontAnswer, IDOK);
    EXPECT_EQ(font.m_lf.lfHeight, -16);
    // -16 pixels at 96 DPI is 16 * 72 / 96 = 12 points, or 120 tenths.
    EXPECT_EQ(font.GetSize(), 120);
    EXPECT_EQ(font.m_lf.lfWeight, FW_BOLD);
    EXPECT_EQ(font.m_lf.lfUnderline, 1);
    EXPECT_STREQ(font.m_lf.lfFaceName, "Arial");
    EXPECT_EQ(font.GetColor(), RGB(0, 128, 0));
    ASSERT_EQ(colourAnswer, IDOK);
    EXPECT_EQ(colour.GetColor(), RGB(12, 34, 56));
}

}  // namespace
