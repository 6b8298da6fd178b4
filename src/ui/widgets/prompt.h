#pragma once

// Every message box of the program goes through a Prompt: the real one shows a QMessageBox,
// tests install a scripted one that answers from a list and remembers what it was asked.

#include "core/notifier.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <vector>

namespace pictavo {

class Prompt {
public:
    enum class Icon { None, Information, Warning, Question, Critical };

    virtual ~Prompt() = default;
    // A question with Yes/No (cancel = false) or Yes/No/Cancel buttons.
    virtual MessageAnswer question(QWidget* parent, const QString& caption, const QString& text,
                                   bool withCancel) = 0;
    // A message with an OK button, or OK and Cancel.
    virtual MessageAnswer message(QWidget* parent, const QString& caption, const QString& text,
                                  Icon icon, bool withCancel = false) = 0;

    // File dialogs; an empty result (or list) means Cancel. filter is in Qt's form
    // ("Project Files (*.prg)").
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QStringList openFileNames(QWidget* parent, const QString& caption,
                                      const QString& folder, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    virtual QString existingFolder(QWidget* parent, const QString& caption,
                                   const QString& folder) = 0;
};

// The program's prompt: message boxes with the given captions and icons.
class QtPrompt : public Prompt {
public:
    MessageAnswer question(QWidget* parent, const QString& caption, const QString& text,
                           bool withCancel) override;
    MessageAnswer message(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                          bool withCancel) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override;
};

// Tests: answers from a script (Yes/OK when it has run out) and remembers every prompt.
class ScriptedPrompt : public Prompt {
public:
    struct Asked {
        QString caption;
        QString text;
        bool question = false;
        MessageAnswer answer = MessageAnswer::Ok;
    };
    void script(std::vector<MessageAnswer> answers)
    {
        answers_.assign(answers.begin(), answers.end());
    }
    // The answers of the file dialogs, in order (an empty text is Cancel).
    void scriptFiles(QStringList answers) { files_ = std::move(answers); }
    MessageAnswer question(QWidget* parent, const QString& caption, const QString& text,
                           bool withCancel) override;
    MessageAnswer message(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                          bool withCancel) override;
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override;
    const std::vector<Asked>& asked() const { return asked_; }
    // The captions of the file dialogs that were shown.
    const QStringList& fileDialogs() const { return fileDialogs_; }
    void clear()
    {
        asked_.clear();
        fileDialogs_.clear();
    }

private:
    MessageAnswer next(MessageAnswer fallback);
    QString nextFile(const QString& caption);
    std::deque<MessageAnswer> answers_;
    QStringList files_;
    QStringList fileDialogs_;
    std::vector<Asked> asked_;
};

// The program's one prompt (a QtPrompt until another is installed); the caller keeps what it
// installs alive and puts the previous one back.
Prompt& prompt();
Prompt* installPrompt(Prompt* prompt);

// Messages of the headless core shown as message boxes through the prompt. Calls from another
// thread are handed to the UI thread: a plain message is queued and answered OK at once; a
// question waits for the UI thread's answer (workers are not meant to ask).
class PromptNotifier : public Notifier {
public:
    explicit PromptNotifier(QWidget* parent = nullptr) : parent_(parent) {}
    using Notifier::showMessage;
    MessageAnswer showMessage(const std::string& text, const std::string& caption,
                              MessageButtons buttons) override;
    void setParent(QWidget* parent) { parent_ = parent; }

private:
    MessageAnswer showHere(const QString& text, const QString& caption, MessageButtons buttons);
    QPointer<QWidget> parent_;
};

} // namespace pictavo
