// A whole-number field that takes typing as well as the arrows: the user may type any number, and one
// outside the field's range is brought to the nearest end of it when the typing ends (Enter or leaving
// the field), with the field's message saying so beside it. The range is the field's tooltip. The value
// changes only when the typing ends, so nobody reads a half-typed number.
#pragma once

#include <QSpinBox>
#include <optional>

namespace varno::ui {

class NumberField : public QSpinBox
{
public:
    NumberField(QWidget* parent, const char* name, int minimum, int maximum);

    // "From 0 to 100": the range as it is now (a field's range may follow other fields).
    QString RangeText() const;
    // The message of the last typing that ended out of range; empty once a value in range was taken.
    const QString& Message() const { return message_; }

    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

protected:
    bool event(QEvent* event) override;

private:
    void TypingEnded();
    // The typed text without the field's prefix and suffix.
    QString Bare(QString text) const;

    // The out-of-range number typed last, until the typing's end reports it.
    mutable std::optional<long long> refused_;
    QString message_;
};

} // namespace varno::ui
