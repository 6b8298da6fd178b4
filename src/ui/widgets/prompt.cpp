/*
 * Routes every message box and file dialog through one replaceable Prompt. QtPrompt turns the
 * requested buttons into a QMessageBox or a QFileDialog call and maps the clicked button back to a
 * MessageAnswer. ScriptedPrompt pops answers from queues and records each call, reducing each
 * answer to one the real dialog could have given. prompt() returns whatever installPrompt last
 * set, or else one static QtPrompt, and PromptNotifier brings core messages to that prompt on the
 * application's thread.
 */
#include "ui/widgets/prompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMetaObject>
#include <QThread>

namespace pictavo {

namespace {

QtPrompt& defaultPrompt()
{
    // A function-local static, so the default QtPrompt is built on the first call that needs it.
    static QtPrompt instance;
    return instance;
}

// Null means the default QtPrompt is in force; installPrompt replaces it.
Prompt* installed = nullptr;

MessageAnswer answerOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    // Any button other than Yes, No and Cancel maps to Ok.
    default:
        return MessageAnswer::Ok;
    }
}

QMessageBox::Icon boxIcon(Prompt::Icon icon)
{
    switch (icon) {
    case Prompt::Icon::Information:
        return QMessageBox::Information;
    case Prompt::Icon::Warning:
        return QMessageBox::Warning;
    case Prompt::Icon::Question:
        return QMessageBox::Question;
    case Prompt::Icon::Critical:
        return QMessageBox::Critical;
    case Prompt::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

int runBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    // An empty caption is replaced by the program name.
    QMessageBox box(icon, caption.isEmpty() ? QStringLiteral("Pictavo") : caption, text, buttons,
                    parent);
    box.setObjectName(QStringLiteral("Dialog"));
    box.setDefaultButton(defaultButton);
    // exec returns the clicked standard button as an int, which the callers cast back to a
    // StandardButton.
    return box.exec();
}

} // namespace

MessageAnswer QtPrompt::question(QWidget* parent, const QString& caption, const QString& text,
                                 bool withCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    // Yes is the default button, so pressing Enter answers Yes.
    return answerOf(static_cast<QMessageBox::StandardButton>(
        runBox(parent, QMessageBox::Question, caption, text, buttons, QMessageBox::Yes)));
}

MessageAnswer QtPrompt::message(QWidget* parent, const QString& caption, const QString& text,
                                Icon icon, bool withCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    return answerOf(static_cast<QMessageBox::StandardButton>(
        runBox(parent, boxIcon(icon), caption, text, buttons, QMessageBox::Ok)));
}

QString QtPrompt::openFileName(QWidget* parent, const QString& caption, const QString& folder,
                               const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QStringList QtPrompt::openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
}

QString QtPrompt::saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                               const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

QString QtPrompt::existingFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

QString ScriptedPrompt::nextFile(const QString& caption)
{
    fileDialogs_.append(caption);
    // Every file dialog records its caption; once the script is used up, the answer is an empty
    // string, which callers read as Cancel.
    return files_.isEmpty() ? QString() : files_.takeFirst();
}

QString ScriptedPrompt::openFileName(QWidget*, const QString& caption, const QString&,
                                     const QString&)
{
    return nextFile(caption);
}

QStringList ScriptedPrompt::openFileNames(QWidget*, const QString& caption, const QString&,
                                          const QString&)
{
    const QString answer = nextFile(caption);
    // Several files are scripted as one entry separated by newlines, for example "a.jpg\nb.jpg"
    // gives two names, and an empty entry gives an empty list.
    return answer.isEmpty() ? QStringList() : answer.split(QLatin1Char('\n'));
}

QString ScriptedPrompt::saveFileName(QWidget*, const QString& caption, const QString&,
                                     const QString&)
{
    return nextFile(caption);
}

QString ScriptedPrompt::existingFolder(QWidget*, const QString& caption, const QString&)
{
    return nextFile(caption);
}

MessageAnswer ScriptedPrompt::next(MessageAnswer fallback)
{
    if (answers_.empty())
        return fallback;
    const MessageAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

MessageAnswer ScriptedPrompt::question(QWidget*, const QString& caption, const QString& text,
                                       bool withCancel)
{
    // A used-up script answers Yes, and Cancel without a Cancel button becomes No, as the real box
    // could not return it.
    MessageAnswer answer = next(MessageAnswer::Yes);
    if (!withCancel && answer == MessageAnswer::Cancel)
        answer = MessageAnswer::No;
    asked_.push_back({caption, text, true, answer});
    return answer;
}

MessageAnswer ScriptedPrompt::message(QWidget*, const QString& caption, const QString& text, Icon,
                                      bool withCancel)
{
    MessageAnswer answer = next(MessageAnswer::Ok);
    // Answers are reduced to what an OK or OK/Cancel box can return: Yes becomes Ok, No becomes
    // Cancel when Cancel is offered and Ok otherwise, and Cancel without a Cancel button becomes
    // Ok.
    if (answer == MessageAnswer::Yes)
        answer = MessageAnswer::Ok;
    if (answer == MessageAnswer::No || (!withCancel && answer == MessageAnswer::Cancel))
        answer = withCancel ? MessageAnswer::Cancel : MessageAnswer::Ok;
    asked_.push_back({caption, text, false, answer});
    return answer;
}

Prompt& prompt()
{
    return installed ? *installed : defaultPrompt();
}

Prompt* installPrompt(Prompt* prompt)
{
    // Returns the previous prompt so the caller can put it back; installing null restores the
    // default QtPrompt.
    Prompt* previous = installed;
    installed = prompt;
    return previous;
}

MessageAnswer PromptNotifier::showHere(const QString& text, const QString& caption,
                                       MessageButtons buttons)
{
    // Ok and OkCancel messages both use the Information icon.
    switch (buttons) {
    case MessageButtons::YesNo:
        return prompt().question(parent_, caption, text, false);
    case MessageButtons::YesNoCancel:
        return prompt().question(parent_, caption, text, true);
    case MessageButtons::OkCancel:
        return prompt().message(parent_, caption, text, Prompt::Icon::Information, true);
    case MessageButtons::Ok:
        break;
    }
    return prompt().message(parent_, caption, text, Prompt::Icon::Information, false);
}

MessageAnswer PromptNotifier::showMessage(const std::string& text, const std::string& caption,
                                          MessageButtons buttons)
{
    const QString message = QString::fromStdString(text);
    const QString title = QString::fromStdString(caption);
    QCoreApplication* application = QCoreApplication::instance();
    // With no application object, or when already on the application's thread, the box is shown
    // directly.
    if (application == nullptr || QThread::currentThread() == application->thread())
        return showHere(message, title, buttons);
    // A plain message from another thread is queued and the caller gets Ok at once; the lambda
    // captures this, so the notifier has to live until the application's thread runs it.
    if (buttons == MessageButtons::Ok) {
        QMetaObject::invokeMethod(
            application, [this, message, title] { showHere(message, title, MessageButtons::Ok); },
            Qt::QueuedConnection);
        return MessageAnswer::Ok;
    }
    MessageAnswer answer = MessageAnswer::Cancel;
    // Questions block the calling thread until the application's thread answers, so capturing
    // answer by reference holds; the thread check above keeps this blocking queued call off the
    // application's own thread, where it would deadlock.
    QMetaObject::invokeMethod(
        application, [&] { answer = showHere(message, title, buttons); },
        Qt::BlockingQueuedConnection);
    return answer;
}

} // namespace pictavo
