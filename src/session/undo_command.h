#pragma once

// The commands on the session's undo stack: each keeps two functions, one that gives back the
// state before the user's action and one that does the action again. The action itself has
// already been carried out when the command is pushed, so the stack's first redo does nothing.

#include <QUndoCommand>

#include <functional>

namespace pictavo {

class UndoCommand : public QUndoCommand {
public:
    UndoCommand(const QString& text, std::function<void()> undo, std::function<void()> redo)
        : QUndoCommand(text), undo_(std::move(undo)), redo_(std::move(redo))
    {
    }
    void undo() override { undo_(); }
    void redo() override
    {
        if (done_)
            redo_();
        done_ = true;
    }

private:
    std::function<void()> undo_;
    std::function<void()> redo_;
    bool done_ = false;
};

} // namespace pictavo
