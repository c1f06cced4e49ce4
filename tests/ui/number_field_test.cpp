// Number fields take typing: a number within the range is taken when the typing ends, one outside it
// is brought to the nearest end with the field's message, and what is no number is not let in.
#include "ui/widgets/number_field.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

// Selecting all first makes the typed text replace the value. Return ends the typing, and that is
// when the field takes the value.
void TypeInto(QSpinBox& field, const QString& text)
{
    field.selectAll();
    QTest::keyClicks(&field, text);
    QTest::keyClick(&field, Qt::Key_Return);
}

TEST(NumberField, TypedValuesAreTakenWithinTheRangeAndTheRestIsToldAndBroughtBack)
{
    const struct
    {
        const char* What;
        int Minimum, Maximum, Before;
        const char* Typed;
        int After;
        const char* Message;
    } cases[] = {
        {"within", 0, 512, 255, "400", 400, ""},
        {"the largest", 0, 512, 255, "512", 512, ""},
        {"above", 0, 512, 255, "600", 512, "600 is out of range: from 0 to 512."},
        {"below, signs allowed", -100, 100, 0, "-250", -100, "-250 is out of range: from -100 to 100."},
        {"a sign where none is allowed is not let in", 0, 100, 7, "-5", 5, ""},
        {"letters are not let in", 0, 100, 7, "4x2", 42, ""},
        {"no more than eleven characters", 0, 100, 7, "99999999999999", 100,
         "99999999999 is out of range: from 0 to 100."},
    };
    // Traces: "-5" in 0..100 loses the refused minus and becomes 5, and "4x2" loses the x and
    // becomes 42. Fourteen nines are cut to eleven, 99999999999, which is above 100 and comes back
    // as 100 with the message.
    for (const auto& c : cases) {
        ui::NumberField field(nullptr, "field", c.Minimum, c.Maximum);
        field.setValue(c.Before);
        // The spy is made after Before is set, so only changes caused by the typing are counted.
        QSignalSpy changes(&field, &QSpinBox::valueChanged);
        TypeInto(field, QString::fromLatin1(c.Typed));
        EXPECT_EQ(field.value(), c.After) << c.What;
        EXPECT_EQ(field.Message().toStdString(), c.Message) << c.What;
        EXPECT_EQ(changes.count(), c.After == c.Before ? 0 : 1) << c.What << ": once, when the typing ends";
        EXPECT_EQ(field.RangeText().toStdString(),
                  "From " + std::to_string(c.Minimum) + " to " + std::to_string(c.Maximum))
            << c.What;
    }
}

// An out-of-range value leaves a message that stays until a value in range is taken; the arrows
// still step afterwards.
TEST(NumberField, TheMessageGoesOnceAValueInRangeIsTaken)
{
    ui::NumberField field(nullptr, "field", 0, 100);
    TypeInto(field, "250");
    EXPECT_FALSE(field.Message().isEmpty());
    TypeInto(field, "30");
    EXPECT_EQ(field.value(), 30);
    EXPECT_TRUE(field.Message().isEmpty());
    field.stepBy(1);
    EXPECT_EQ(field.value(), 31) << "the arrows still step";
}

} // namespace
} // namespace varno::test
