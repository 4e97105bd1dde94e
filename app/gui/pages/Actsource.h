#pragma once

#include "gui/services/Worker.h"

#include "core/CleanupSession.h"

#include <QWidget>

#include <cstddef>
#include <exception>

class QCheckBox;
class LinkLabel;
class QLineEdit;
class QPushButton;

// Page 0 of the wizard: which database (its PAD file), the login, and the record kinds to check.
// Keeps none of them itself: it is filled from AppSettings and written back there. Its Next loads the
// chosen kinds as a job and says by signal how the load ended.
class TfmACTSource : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::size_t kPathBufferSize = 260;

    TfmACTSource(CleanupSession* session, QWidget* parent);

    // false: fill the page from AppSettings. true: check and store the input, then start loading the
    // chosen kinds into the session; returns whether the load started, and its end comes by loadFinished.
    // Refused while a load is under way.
    bool Exchange(bool save);
    // From the start of a load until loadFinished.
    bool IsLoading() const { return m_bLoading; }

    // The first PAD file under <documents>/ACT/<first database folder>/Databases into a buffer of
    // kPathBufferSize characters. False, with an empty buffer, when there is none.
    bool FindDefaultPad(char* buffer) const;

    void btnPadBrowseClick();
    void lblPadClick();
    void btnOptionClick();

signals:
    // Enter in one of the edits: the user means Next.
    void nextRequested();
    // Around a load: about to start; failed, about to show why; over, everything shown, and whether the
    // wizard may go on.
    void loadStarted();
    void loadFailed();
    void loadFinished(bool loaded);

private:
    // The rest of a Next once the load's job has ended.
    void LoadEnded(std::exception_ptr error);
    // Says how the load ended: nothing after a success, else its failure or the bug report of what it
    // threw. Whether the wizard may go on.
    bool ReportLoad(std::exception_ptr error);

    CleanupSession* m_pSession;
    LoadOutcome m_loadOutcome;
    bool m_bLoading = false;

    QLineEdit* edtPadName = nullptr;
    QPushButton* btnPadBrowse = nullptr;
    LinkLabel* lblPad = nullptr;
    QLineEdit* edtACTUserName = nullptr;
    QLineEdit* edtACTPassword = nullptr;
    QCheckBox* cbACTSaveUser = nullptr;
    QCheckBox* cbACTSavePassword = nullptr;
    QCheckBox* cbAddr = nullptr;
    QCheckBox* cbDate = nullptr;
    QCheckBox* cbTask = nullptr;
    QCheckBox* cbNote = nullptr;
    QPushButton* btnOption = nullptr;

    // Last, so that it goes first: a load still running uses the members above.
    WorkJob m_load;
};
