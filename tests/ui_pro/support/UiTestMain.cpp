// Entry point of the UI tests: starts JUCE's GUI on this thread, which becomes the message
// thread, and runs every test inside it.
#include "ui_pro/support/XErrorTolerance.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // CTest lists the tests while building, where there may be no display; listing needs no GUI.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    tarvesh::ui_pro::uitest::tolerateXErrors();
    const juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
