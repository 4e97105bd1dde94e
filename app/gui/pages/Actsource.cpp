/*
 * Runs the wizard's source page. The constructor lays out the login box and the kind boxes.
 * Exchange(false) fills them from AppSettings, and Exchange(true) writes them back and starts the
 * load. The save path first stores the ticked kinds, asks once about an empty PAD or user name,
 * cuts the texts into the settings' fixed fields with StoreText, then hands a copy of the settings
 * to the m_load job. When the job finishes, LoadEnded calls ReportLoad, which restores the cursor
 * and shows any failure, and only then clears m_bLoading and emits loadFinished. FindDefaultPad
 * only proposes a starting file for the browse dialog.
 */
#include "gui/pages/Actsource.h"

#include "gui/services/Diagnostics.h"
#include "gui/services/Dupoption.h"
#include "gui/services/LinkLabel.h"
#include "gui/services/Seams.h"
#include "gui/services/Shell.h"

#include "core/CleanupSession.h"
#include "core/Settings.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>

namespace {

// The help page's own section on PAD files.
const char* const kPadHelpSection = "pad-files";
// The browse dialog's filter, which offers files ending in .pad.
const char* const kPadFilter = "ACT! Database File (*.pad)";
// Asked when the PAD field is empty; Ok lets Next go on anyway.
const char* const kInvalidPad =
    "Invalid ACT! database name. Velloran can not load ACT! data correctly, are you sure to continue?";
// Asked only when a PAD is given but the user name is empty.
const char* const kInvalidUser =
    "Invalid ACT! user name. Velloran can not load ACT! data correctly, are you sure to continue?";
// Shown when the job returned without throwing but its outcome is not Loaded; the outcome's own
// failure text follows after a blank line.
const char* const kLoadFailed = "Can not retrieve your ACT! information. Please make sure that you entered the "
                                "correct ACT! access options.";
// Opens the bug report when the load, or the reporting of its end, threw.
const char* const kLoadStopped = "Loading your ACT! records stopped; nothing was changed in ACT!.";

// The tooltip and accessible description of the password box: one text when a keyring answers,
// another that says why the box is off when none does.
QString SavePasswordTip(bool keyringAnswers)
{
    const QString keyring = QString::fromLatin1(platform::kSecretStoreWords);
    if (keyringAnswers)
        return QStringLiteral("Keeps the password in %1, not in Velloran's settings file.").arg(keyring);
    return QStringLiteral("The password cannot be saved: no keyring answers on this computer, and Velloran keeps a "
                          "saved password only in %1, never in its own files.")
        .arg(keyring);
}

// Stores the longest prefix of `text` that fits the field with its terminator, never splitting a
// character: a path as UTF-8, as the program holds paths; a CRM text (the login) in the local encoding the
// CRM takes.
enum class Encoding
{
    Utf8,
    Local,
};
// Example in UTF-8 with capacity 4: room is 3, and "aéé" starts with 3 characters but encodes to 5
// bytes, so one character goes ("aé", 3 bytes) and that fits. An empty text stores just the
// terminator.
void StoreText(char* field, std::size_t capacity, const QString& text, Encoding encoding)
{
    const auto encode = [encoding](const QString& part) {
        return encoding == Encoding::Utf8 ? part.toUtf8() : part.toLocal8Bit();
    };
    // One byte stays free for the terminator.
    const qsizetype room = static_cast<qsizetype>(capacity) - 1;
    // The first try keeps at most one character per free byte; the loop below shrinks it one
    // character at a time, encoding again each time, until the bytes fit.
    qsizetype chars = std::min(text.size(), room);
    QByteArray bytes = encode(text.left(chars));
    while (bytes.size() > room) {
        --chars;
        // When the cut leaves a high surrogate last, its low half is already gone, so the first
        // half of the pair goes too.
        if (chars > 0 && text.at(chars - 1).isHighSurrogate())
            --chars;
        bytes = encode(text.left(chars));
    }
    // bytes.size() is at most room, so the terminator lands inside the field.
    std::memcpy(field, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    field[bytes.size()] = '\0';
}

// Compares the last four characters with ".pad" ignoring case, so "Data.PAD" is true; a name that
// is only ".pad" is false.
bool EndsWithPad(const std::string& name)
{
    constexpr std::string_view kExtension = ".pad";
    if (name.size() <= kExtension.size())
        return false;
    // Only the name's character is lowered, because the extension is already lower case.
    return std::equal(kExtension.begin(), kExtension.end(), name.end() - kExtension.size(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Each box and edit gets an object name equal to its member's name.
QCheckBox* MakeBox(const char* name, const char* caption, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QLineEdit* MakeEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// The caption beside a control, and the name a screen reader gives the control.
QLabel* MakeCaption(const char* text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TfmACTSource::TfmACTSource(CleanupSession* session, QWidget* parent) : QWidget(parent), m_pSession(session)
{
    setObjectName(QStringLiteral("fmACTSource"));

    // Every widget is created with a parent inside this page, so Qt deletes them together with the
    // page.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 16, 40, 16);
    layout->setSpacing(14);

    auto* login = new QGroupBox(QStringLiteral(" ACT! Login Information "), this);
    login->setObjectName(QStringLiteral("gbLogin"));
    auto* loginGrid = new QGridLayout(login);
    loginGrid->setContentsMargins(16, 12, 16, 12);
    loginGrid->setHorizontalSpacing(10);
    // Column 1 stretches, so the edits take the spare width between their captions and the browse
    // button.
    loginGrid->setColumnStretch(1, 1);

    edtPadName = MakeEdit("edtPadName", login);
    btnPadBrowse = new QPushButton(QStringLiteral("..."), login);
    btnPadBrowse->setObjectName(QStringLiteral("btnPadBrowse"));
    btnPadBrowse->setFixedWidth(32);
    lblPad = new LinkLabel(QStringLiteral("What is ACT! PAD?"), QColor(0x00, 0x00, 0xFF), login);
    lblPad->setObjectName(QStringLiteral("lblPad"));
    edtACTUserName = MakeEdit("edtACTUserName", login);
    edtACTPassword = MakeEdit("edtACTPassword", login);
    // The password is masked as it is typed.
    edtACTPassword->setEchoMode(QLineEdit::Password);
    cbACTSaveUser = MakeBox("cbACTSaveUser", "Save User Name", login);
    cbACTSavePassword = MakeBox("cbACTSavePassword", "Save Password", login);

    // The browse button shows only "...", which a screen reader would spell out.
    btnPadBrowse->setAccessibleName(QStringLiteral("Browse"));
    btnPadBrowse->setAccessibleDescription(QStringLiteral("Choose the PAD file of the ACT! database"));
    edtPadName->setAccessibleDescription(QStringLiteral("The PAD file of the ACT! database to check for duplicates"));
    lblPad->setAccessibleDescription(QStringLiteral("Opens the help page on PAD files"));
    cbACTSaveUser->setAccessibleDescription(QStringLiteral("Fills in this user name at the next start"));

    // Rows: 0 holds the PAD edit and browse button, 1 the help link under the edit, 2 the user, 3
    // the password, and 4 both save boxes.
    loginGrid->addWidget(MakeCaption("PAD:", edtPadName, login), 0, 0);
    loginGrid->addWidget(edtPadName, 0, 1);
    loginGrid->addWidget(btnPadBrowse, 0, 2);
    loginGrid->addWidget(lblPad, 1, 1, Qt::AlignLeft);
    loginGrid->addWidget(MakeCaption("User:", edtACTUserName, login), 2, 0);
    loginGrid->addWidget(edtACTUserName, 2, 1);
    loginGrid->addWidget(MakeCaption("Password:", edtACTPassword, login), 3, 0);
    loginGrid->addWidget(edtACTPassword, 3, 1);
    auto* saveRow = new QHBoxLayout;
    saveRow->addWidget(cbACTSaveUser);
    saveRow->addSpacing(24);
    saveRow->addWidget(cbACTSavePassword);
    saveRow->addStretch(1);
    loginGrid->addLayout(saveRow, 4, 1);
    layout->addWidget(login);

    auto* kinds = new QGroupBox(QStringLiteral(" Choose Applications to Check Duplicates "), this);
    kinds->setObjectName(QStringLiteral("gbKinds"));
    auto* kindGrid = new QGridLayout(kinds);
    kindGrid->setContentsMargins(16, 12, 16, 12);
    // Column 2 stretches, which keeps the four kind boxes at the left; the options button spans
    // all three columns and sits at the right.
    kindGrid->setColumnStretch(2, 1);
    kindGrid->setHorizontalSpacing(40);
    cbAddr = MakeBox("cbAddr", "Contacts", kinds);
    cbDate = MakeBox("cbDate", "Calendar", kinds);
    cbTask = MakeBox("cbTask", "Todos and Opportunites", kinds);
    cbNote = MakeBox("cbNote", "Notes", kinds);
    btnOption = new QPushButton(QStringLiteral("Customize Duplicate Checking Rules"), kinds);
    btnOption->setObjectName(QStringLiteral("btnOption"));
    btnOption->setAccessibleDescription(QStringLiteral("Which fields make two records duplicates, and the search "
                                                       "for similar contacts"));
    kindGrid->addWidget(cbAddr, 0, 0);
    kindGrid->addWidget(cbDate, 0, 1);
    kindGrid->addWidget(cbTask, 1, 0);
    kindGrid->addWidget(cbNote, 1, 1);
    kindGrid->addWidget(btnOption, 2, 0, 1, 3, Qt::AlignRight);
    layout->addWidget(kinds);
    layout->addStretch(1);

    // Focus given to the page goes to the PAD edit; the tab order below follows the page from top
    // to bottom.
    setFocusProxy(edtPadName);
    setTabOrder(edtPadName, btnPadBrowse);
    setTabOrder(btnPadBrowse, lblPad);
    setTabOrder(lblPad, edtACTUserName);
    setTabOrder(edtACTUserName, edtACTPassword);
    setTabOrder(edtACTPassword, cbACTSaveUser);
    setTabOrder(cbACTSaveUser, cbACTSavePassword);
    setTabOrder(cbACTSavePassword, cbAddr);
    setTabOrder(cbAddr, cbDate);
    setTabOrder(cbDate, cbTask);
    setTabOrder(cbTask, cbNote);
    setTabOrder(cbNote, btnOption);

    connect(btnPadBrowse, &QPushButton::clicked, this, &TfmACTSource::btnPadBrowseClick);
    connect(lblPad, &LinkLabel::activated, this, &TfmACTSource::lblPadClick);
    connect(btnOption, &QPushButton::clicked, this, &TfmACTSource::btnOptionClick);
    // Enter in any of the three edits asks the wizard for Next instead of acting here.
    for (QLineEdit* edit : {edtPadName, edtACTUserName, edtACTPassword})
        connect(edit, &QLineEdit::returnPressed, this, &TfmACTSource::nextRequested);
    // The job's end reaches LoadEnded with what it threw, if anything.
    connect(&m_load, &WorkJob::finished, this, &TfmACTSource::LoadEnded);
}

bool TfmACTSource::Exchange(bool save)
{
    // The kinds' boxes in the order of the kinds.
    QCheckBox* const kindBoxes[kRecordKindCount] = {cbAddr, cbDate, cbTask, cbNote};
    if (!save) {
        for (const RecordKind kind : kAllRecordKinds)
            kindBoxes[KindIndex(kind)]->setChecked(IsChosen(kind, AppSettings.AppFlag));
        cbACTSaveUser->setChecked(AppSettings.SaveUser);
        // Without a keyring the box shows that nothing is saved, and the user's choice stays as it was for a
        // start where one answers.
        const bool keyring = SavedPasswordAtStart().keyring != PasswordKeyring::Absent;
        cbACTSavePassword->setEnabled(keyring);
        cbACTSavePassword->setChecked(keyring && AppSettings.SavePassword);
        cbACTSavePassword->setToolTip(SavePasswordTip(keyring));
        cbACTSavePassword->setAccessibleDescription(SavePasswordTip(keyring));
        // The PAD is read as UTF-8 and the login as local 8-bit, the same encodings StoreText
        // writes them in.
        edtPadName->setText(QString::fromUtf8(AppSettings.PadName));
        edtACTUserName->setText(QString::fromLocal8Bit(AppSettings.UserName));
        edtACTPassword->setText(QString::fromLocal8Bit(AppSettings.Password));
        return true;
    }
    // One load at a time: a second would free the records the first is filling.
    if (m_bLoading)
        return false;

    // The page edits a copy and hands it back; the kinds are taken even when a question below stops this
    // Next.
    AppSettingsData settings = AppSettings;
    // AppFlag is rebuilt from zero by OR-ing the flag of each ticked kind, so a kind unticked here
    // is dropped from the settings.
    settings.AppFlag = 0;
    for (const RecordKind kind : kAllRecordKinds)
        if (kindBoxes[KindIndex(kind)]->isChecked())
            settings.AppFlag |= KindInfo(kind).flag;
    AppSettings = settings;

    // Ok goes on; any other answer puts the focus into the field in question and stops this Next.
    const auto confirm = [this](const char* text, QLineEdit* edit) {
        const auto answer = seams::ShowMessage(this, QMessageBox::Question, QStringLiteral("Confirm"),
                                               QString::fromLatin1(text), QMessageBox::Ok | QMessageBox::Cancel);
        if (answer == QMessageBox::Ok)
            return true;
        edit->setFocus();
        return false;
    };
    // At most one question is asked: the user name is checked only when the PAD is filled.
    if (edtPadName->text().isEmpty()) {
        if (!confirm(kInvalidPad, edtPadName))
            return false;
    } else if (edtACTUserName->text().isEmpty()) {
        if (!confirm(kInvalidUser, edtACTUserName))
            return false;
    }

    // Texts longer than their field are cut to fit it, not refused.
    StoreText(settings.PadName, sizeof(settings.PadName), edtPadName->text(), Encoding::Utf8);
    StoreText(settings.UserName, sizeof(settings.UserName), edtACTUserName->text(), Encoding::Local);
    StoreText(settings.Password, sizeof(settings.Password), edtACTPassword->text(), Encoding::Local);
    settings.SaveUser = cbACTSaveUser->isChecked();
    // With the box disabled (no keyring) the stored choice stays as it was.
    if (cbACTSavePassword->isEnabled())
        settings.SavePassword = cbACTSavePassword->isChecked();
    // Written back a second time, now with the texts and the save choices.
    AppSettings = settings;

    // loadStarted comes before the guard and the wait cursor are set.
    emit loadStarted();
    m_bLoading = true;
    // ReportLoad restores this cursor exactly once, whichever way the load ends.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Cleared so that the outcome of an earlier load cannot be taken for this one's.
    m_loadOutcome = LoadOutcome();
    // The helpers run for minutes on large databases: off the GUI thread, so the windows stay drawn.
    // The load works from this copy: nothing that changes the settings meanwhile reaches it.
    m_load.Start(parentWidget(), [this, settings](WorkProgress& progress) {
        m_loadOutcome = m_pSession->LoadSelectedKinds(LoadRequest::FromSettings(settings), progress);
    });
    // True means the load started, not that it succeeded.
    return true;
}

// m_bLoading is cleared before loadFinished on both paths, so a receiver already sees IsLoading()
// as false.
void TfmACTSource::LoadEnded(std::exception_ptr error)
{
    bool loaded = false;
    try {
        loaded = ReportLoad(error);
    } catch (...) {
        // The wizard must still hear of the end, or it would wait for it forever.
        m_bLoading = false;
        emit loadFinished(false);
        // The exception goes on to the caller once the wizard has been told.
        throw;
    }
    m_bLoading = false;
    emit loadFinished(loaded);
}

// Two paths. Without an exception, the outcome decides between true and the warning. An exception
// from the job, or one thrown while reporting, is logged and shown as a bug report. Both paths
// emit loadFailed before their message.
bool TfmACTSource::ReportLoad(std::exception_ptr error)
{
    // Whether the wait cursor is still on, so that arrowCursor restores it only once even when
    // both paths call it.
    bool waitCursor = true;
    const auto arrowCursor = [&waitCursor] {
        if (waitCursor)
            QGuiApplication::restoreOverrideCursor();
        waitCursor = false;
    };
    std::exception_ptr failure = error;
    if (!failure) {
        try {
            // Back to the arrow before the message: the hourglass is for the load, not for the question.
            arrowCursor();
            if (m_loadOutcome.Loaded())
                return true;
            emit loadFailed();
            const QString message = QString::fromLatin1(kLoadFailed) + QStringLiteral("\n\n") +
                                    QString::fromStdString(m_loadOutcome.failure);
            seams::ShowMessage(this, QMessageBox::Warning, QStringLiteral("Error"), message, QMessageBox::Ok);
            return false;
        } catch (...) {
            // A failure while reporting falls through to the bug report path below; arrowCursor
            // there does nothing if it has already run.
            failure = std::current_exception();
        }
    }
    LogFailure("Loading ACT! information", failure);
    arrowCursor();
    emit loadFailed();
    // The bug report opens over the top-level window, and its text is the stop message followed by
    // the failure's text.
    ShowBugReport(window(), QString::fromLatin1(kLoadStopped) + QStringLiteral(" ") + FailureText(failure));
    return false;
}

// Looks in the documents folder's fixed subfolder for the first folder in listing order, then in
// that folder's Databases folder for the first file ending in .pad. Any failure on the way returns
// false.
bool TfmACTSource::FindDefaultPad(char* buffer) const
{
    namespace fs = std::filesystem;
    // Emptied first, so every false return leaves an empty buffer.
    buffer[0] = '\0';

    std::string documents;
    if (!platform::documentsFolder(documents))
        return false;
    const fs::path actFolder = platform::fsPath(documents) / "ACT";

    // The first database folder in listing order; "." and ".." never come from the listing.
    std::error_code ec;
    fs::path databaseName;
    // A listing error ends the loop quietly, and an entry whose type cannot be read counts as no
    // folder.
    for (fs::directory_iterator it(actFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        fs::path name = it->path().filename();
        // Names shorter than two characters or ending in a dot are passed over.
        if (name.native().size() >= 2 && name.native().back() != '.') {
            databaseName = std::move(name);
            break;
        }
    }
    if (databaseName.empty())
        return false;

    const fs::path databases = actFolder / databaseName / "Databases";
    for (fs::directory_iterator it(databases, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        std::string name;
        // Folders, names that cannot be turned into text, and names not ending in .pad are
        // skipped.
        if (it->is_directory(typeError) || !platform::pathText(it->path().filename(), name) || !EndsWithPad(name))
            continue;
        // A path that does not fit ends the search with false instead of moving on to the next
        // file.
        std::string path;
        // A path without room in the buffer is no use to the file dialog.
        if (!platform::pathText(databases / it->path().filename(), path) || path.size() >= kPathBufferSize)
            return false;
        // Copies the terminator with the path; the size check above guarantees that both fit.
        std::memcpy(buffer, path.c_str(), path.size() + 1);
        return true;
    }
    return false;
}

// The dialog starts at the current PAD text, or at the default PAD when the field is empty.
void TfmACTSource::btnPadBrowseClick()
{
    QString initialFile = edtPadName->text();
    if (initialFile.isEmpty()) {
        char buffer[kPathBufferSize];
        if (FindDefaultPad(buffer))
            initialFile = QString::fromUtf8(buffer);
    }
    const QString chosen = seams::GetOpenFileName(this, QString::fromLatin1(kPadFilter), initialFile);
    // An empty result means the dialog was cancelled, and the field stays as it was.
    if (!chosen.isEmpty())
        edtPadName->setText(QDir::toNativeSeparators(chosen));
}

void TfmACTSource::lblPadClick()
{
    OpenHelpSection(kPadHelpSection);
}

// The options dialog edits a copy of AppSettings; only Accept replaces them.
void TfmACTSource::btnOptionClick()
{
    TfmDupOption dialog(this, AppSettings);
    dialog.Exchange(false);
    // The scores of the last pass, while its contacts are still loaded.
    dialog.SetSimilarScores(m_pSession->GetReview().Kind(RecordKind::Contacts).SimilarHistogram());
    if (seams::ExecDialog(&dialog) == QDialog::Accepted)
        AppSettings = dialog.Settings();
}
