// A wait that keeps serving events keeps the user's clicks and keys back, and they are handled after it,
// in their order; other events still arrive during the wait.
#include "ui/widgets/held_back_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

TEST(HeldBackInput, ClicksAndKeysDuringAWaitAreHandledAfterItInOrder)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton("go", &window);
    auto* edit = new QLineEdit(&window);
    layout->addWidget(button);
    layout->addWidget(edit);
    window.show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    bool timerRan = false;
    {
        const ui::HeldBackInput held;
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClicks(edit, "ab");
        QTimer::singleShot(0, [&] { timerRan = true; });
        QApplication::processEvents();
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_TRUE(timerRan) << "the wait still serves everything else";
    }
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit->text(), "ab");
}

} // namespace
} // namespace varno::test
