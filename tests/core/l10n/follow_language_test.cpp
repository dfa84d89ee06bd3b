#include "core/l10n/follow_language.h"
#include "core/l10n/translation_tables.h"
#include "core/l10n/translations.h"
#include "tests/support/wait.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace belmiq;
using namespace belmiq::l10n;
using belmiq::testing::waitUntil;

namespace {

// A small running window: one of our texts, followed through followLanguage, beside
// a standard dialog button whose text is Qt's own.
class LanguageWindowTest : public ::testing::Test {
protected:
    LanguageWindowTest() {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(label);
        layout->addWidget(buttons);
        followLanguage(label, [this] { label->setText(l10n::tr(QStringLiteral("cancel"))); });
        window.resize(400, 80);
        window.show();
    }
    ~LanguageWindowTest() override { setCurrentLanguage("en"); }

    QString qtCancelText() const { return buttons->button(QDialogButtonBox::Cancel)->text().remove(u'&'); }

    // Our text, Qt's text, the direction and the locale all follow the language.
    void expectWindowIn(const QString& language, const QString& ours, const QString& qts,
                        Qt::LayoutDirection direction, QLocale::Language localeLanguage) {
        SCOPED_TRACE(language.toStdString());
        EXPECT_EQ(label->text(), ours);
        EXPECT_TRUE(waitUntil([&] { return qtCancelText() == qts; })) << qtCancelText().toStdString();
        EXPECT_EQ(window.layoutDirection(), direction);
        EXPECT_EQ(label->layoutDirection(), direction);
        EXPECT_EQ(window.locale().language(), localeLanguage);
        EXPECT_EQ(buttons->locale().language(), localeLanguage);
        // Right to left mirrors the row: our text moves to the right of the button.
        window.layout()->activate();
        EXPECT_EQ(label->x() > buttons->x(), direction == Qt::RightToLeft);
    }

    QWidget window;
    QLabel* label = new QLabel;
    QDialogButtonBox* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
};

TEST_F(LanguageWindowTest, SwitchesFromEnglishToGermanToArabicAndBack) {
    setCurrentLanguage("en"); // as the boot does before the first view
    expectWindowIn("en", "Cancel", "Cancel", Qt::LeftToRight, QLocale::English);

    setCurrentLanguage("de");
    expectWindowIn("de", "Abbrechen", "Abbrechen", Qt::LeftToRight, QLocale::German);

    setCurrentLanguage("ar");
    ASSERT_NE(translationTable("ar"), nullptr);
    const QString arabic = translationTable("ar")->value("cancel");
    EXPECT_NE(arabic, QString("Cancel"));
    expectWindowIn("ar", arabic, QString::fromUtf8("ألغِ"), Qt::RightToLeft, QLocale::Arabic);

    setCurrentLanguage("en");
    expectWindowIn("en", "Cancel", "Cancel", Qt::LeftToRight, QLocale::English);
}

TEST(FollowLanguage, StopsWithItsOwner) {
    int calls = 0;
    auto* owner = new QObject;
    followLanguage(owner, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    setCurrentLanguage("es");
    EXPECT_EQ(calls, 2);
    delete owner;
    setCurrentLanguage("en");
    EXPECT_EQ(calls, 2);
}

} // namespace
