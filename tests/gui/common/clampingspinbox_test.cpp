// The whole-number box as a person types into it: what was typed is taken or visibly brought into
// range, never read as another number.
#include "gui/common/clampingspinbox.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TypedCase {
    int least;
    int most;
    const char* typed;
    // Expected both as the box's value and as its visible text once Return is pressed.
    int taken;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.typed << " in " << c.least << ".." << c.most;
}

class ClampingSpinBoxTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(ClampingSpinBoxTest, TakesTheTypedNumberOrTheNearestInRange) {
    const TypedCase c = GetParam();
    CClampingSpinBox box;
    box.setRange(c.least, c.most);
    box.setValue(c.least);
    box.show();
    QLineEdit* edit = box.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    // The box already shows its least value, so the old text is selected for the first key to
    // replace; otherwise the typed digits would join it.
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(c.typed));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(box.value(), c.taken);
    EXPECT_EQ(box.text(), QString::number(c.taken));
}

// 101 and 250 come down to 100 and 1 goes up to 2. A fraction is rounded, with point or comma as
// the separator: 5.5 gives 6 and 5,4 gives 5, not 55 or 54.
INSTANTIATE_TEST_SUITE_P(Typed, ClampingSpinBoxTest,
                         ::testing::Values(TypedCase{1, 100, "101", 100}, TypedCase{1, 100, "250", 100},
                                           TypedCase{1, 100, "42", 42}, TypedCase{2, 60, "5.5", 6},
                                           TypedCase{2, 60, "5,4", 5}, TypedCase{2, 60, "1", 2},
                                           TypedCase{2, 60, "99", 60}));

} // namespace
