#include "ui/widgets/number_field.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <algorithm>

namespace varno::ui {

namespace {
// Ten digits and a sign: any int and a little beyond, never an overflow.
constexpr qsizetype kLongestNumber = 11;

std::optional<long long> WholeNumber(const QString& text)
{
    if (text.isEmpty() || text.size() > kLongestNumber)
        return std::nullopt;
    bool ok = false;
    const long long number = text.toLongLong(&ok);
    if (!ok || text.startsWith('+'))
        return std::nullopt;
    return number;
}
} // namespace

NumberField::NumberField(QWidget* parent, const char* name, int minimum, int maximum) : QSpinBox(parent)
{
    setObjectName(QString::fromLatin1(name));
    setRange(minimum, maximum);
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { TypingEnded(); });
}

QString NumberField::RangeText() const
{
    return QString("From %1 to %2").arg(minimum()).arg(maximum());
}

QString NumberField::Bare(QString text) const
{
    if (!prefix().isEmpty() && text.startsWith(prefix()))
        text.remove(0, prefix().size());
    if (!suffix().isEmpty() && text.endsWith(suffix()))
        text.chop(suffix().size());
    return text.trimmed();
}

// Any number is let in while it is typed; only the end of the typing holds it against the range.
QValidator::State NumberField::validate(QString& input, int&) const
{
    const QString text = Bare(input);
    if (text.isEmpty() || (text == "-" && minimum() < 0))
        return QValidator::Intermediate;
    const std::optional<long long> number = WholeNumber(text);
    if (!number)
        return QValidator::Invalid;
    if (*number < 0 && minimum() >= 0)
        return QValidator::Invalid;
    return *number >= minimum() && *number <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void NumberField::fixup(QString& input) const
{
    const std::optional<long long> number = WholeNumber(Bare(input));
    // Nothing typed, or a lone sign: the value stays as it was.
    int kept = value();
    if (number) {
        kept = static_cast<int>(std::clamp<long long>(*number, minimum(), maximum()));
        if (kept != *number)
            refused_ = *number;
    }
    input = prefix() + textFromValue(kept) + suffix();
}

void NumberField::TypingEnded()
{
    if (!refused_) {
        message_.clear();
        return;
    }
    message_ = QString("%1 is out of range: %2.").arg(*refused_).arg(RangeText().toLower());
    refused_.reset();
    QToolTip::showText(mapToGlobal(QPoint(0, height())), message_, this);
}

// The tooltip tells the range as it is when asked, also after it has moved.
bool NumberField::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), RangeText(), this);
        return true;
    }
    return QSpinBox::event(event);
}

} // namespace varno::ui
