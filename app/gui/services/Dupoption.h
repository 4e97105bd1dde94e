#pragma once

#include "core/Settings.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QPushButton;
class QTabWidget;

// The fields that decide whether two records of a kind are duplicates: one box per rule flag of the
// settings. The calendar and task rules are shown but fixed. The contacts tab also holds the options
// that make texts count as equal despite blanks, punctuation, phone formatting or e-mail case.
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

    // false: tick every box from its flag. true: set every flag of the copy from its box. Always true.
    bool Exchange(bool save);
    // The copy: as given until OK, then as the boxes left it.
    const AppSettingsData& Settings() const { return m_settings; }

    void btnOKClick();

private:
    struct FlagBox
    {
        QCheckBox* box;
        bool AppSettingsData::*flag;
    };

    AppSettingsData m_settings;
    QTabWidget* pMain = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    // The boxes backed by a flag, the options included; "Date" of the contacts has none.
    std::vector<FlagBox> m_flagBoxes;
};
