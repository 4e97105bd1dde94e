#pragma once

#include "core/Settings.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class ScoreHistogram;

// The fields that decide whether two records of a kind are duplicates: one box per rule flag of the
// settings. The calendar and task rules are shown but fixed. The contacts tab also holds the options
// that make texts count as equal despite blanks, punctuation, phone formatting or e-mail case. The
// similar tab switches the similar-records pass over the contacts and sets the score from which its pairs
// are listed, beside how the pairs of its last run scored (which the caller hands over, when it has them).
//
// The dialog edits a copy of the settings it is given; on OK the caller takes the copy back:
//     TfmDupOption dialog(this, AppSettings);
//     dialog.Exchange(false);
//     if (dialog.exec() == QDialog::Accepted)
//         AppSettings = dialog.Settings();
class TfmDupOption : public QDialog
{
    Q_OBJECT
public:
    TfmDupOption(QWidget* owner, const AppSettingsData& settings);

    // false: tick every box from its flag and set the threshold. true: set every flag of the copy from its
    // box, and the threshold when the user changed it (a stored value out of range stays as it was until
    // then). Always true.
    bool Exchange(bool save);
    // The pairs per score (0 to 100) of the last similar-records pass, for the chart of the similar tab;
    // until given, or when every count is 0, the chart says how to get them.
    void SetSimilarScores(const std::array<std::uint64_t, 101>& pairs);
    // The copy: as given until OK, then as the boxes left it.
    const AppSettingsData& Settings() const { return m_settings; }

    void btnOKClick();

private:
    // The threshold box follows the similar box; the chart and its caption follow the threshold.
    void UpdateSimilar();

    struct FlagBox
    {
        QCheckBox* box;
        bool AppSettingsData::*flag;
    };

    AppSettingsData m_settings;
    QTabWidget* pMain = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QCheckBox* cbFindSimilar = nullptr;
    QWidget* pThreshold = nullptr;
    QSpinBox* seThreshold = nullptr;
    ScoreHistogram* pScores = nullptr;
    QLabel* lblScores = nullptr;
    // The boxes backed by a flag, the options included; "Date" of the contacts has none.
    std::vector<FlagBox> m_flagBoxes;
};
