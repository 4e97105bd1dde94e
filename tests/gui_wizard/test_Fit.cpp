// The wizard's own windows at the scale the run was started with: the main window on its first page and
// the rules dialog on each tab, nothing cut off or on top of something else.
#include "FitCheck.h"
#include "WizardFixture.h"

#include "gui/services/Dupoption.h"

#include "core/Settings.h"

#include <QCheckBox>
#include <QLineEdit>

#include <array>
#include <cstdint>

using namespace wizardtest;

namespace {

using Fit = WizardTest;

TEST_F(Fit, MainWindowOnTheSourcePage)
{
    SKIP_WHERE_FIT_IS_NOT_MEASURED();
    OpenMain();
    FillSource("/home/someone/Documents/ACT/Demo/Databases/Demo.pad", kDemoUser, kDemoPassword, 0xF);
    Child<QCheckBox>(main, "cbACTSaveUser")->setChecked(true);
    EXPECT_EVERYTHING_FITS(main.data());
}

TEST_F(Fit, RulesDialogOnEveryTab)
{
    SKIP_WHERE_FIT_IS_NOT_MEASURED();
    std::array<std::uint64_t, 101> pairs{};
    pairs[3] = 120000;
    pairs[40] = 3000;
    pairs[85] = 20;
    pairs[100] = 1;
    for (const bool findSimilar : {false, true}) {
        for (const bool scored : {false, true}) {
            SCOPED_TRACE(testing::Message() << "find similar " << findSimilar << ", scores " << scored);
            AppSettingsData settings = AppSettings;
            settings.FindSimilar = findSimilar;
            settings.SimilarThreshold = 1;
            TfmDupOption dialog(nullptr, settings);
            dialog.Exchange(false);
            if (scored)
                dialog.SetSimilarScores(pairs);
            dialog.show();
            EXPECT_EVERYTHING_FITS(&dialog);
        }
    }
}

} // namespace
