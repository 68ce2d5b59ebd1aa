/*
 * Tests the two note editors, InlineNoteField and NoteField, against the description AppState
 * stores for one text item. SetUp writes a project and a text item that already holds a note, then
 * builds AppState from those files. stored reads the note back from disk, so each check sees what
 * was written rather than what a widget shows. typeOver replaces a field's text the way a user
 * would. Together the tests cover a delayed save of trimmed text, a no-op save when the trimmed
 * text matches what is stored, saving on hide or destruction, the fields seeing each other's
 * writes, Return, a one-time focus request and snapshot sheets.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include "appstate/app_state.h"
#include "itempage/note_field.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

const QString kItem = QStringLiteral("2024-03-02_090500_p");

class NoteFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Snapshot::useTheme();
        writeConfig(configWith({project("p", "Sklep")}));
        writeItem(kItem, "p", std::nullopt, QDateTime(QDate(2024, 3, 2), QTime(9, 5)),
            [](SessionMeta& meta) {
                meta.kind = "text";
                meta.userNote = "Od Anny";
            });
        state = std::make_unique<AppState>();
    }

    // Returns a copy of the item as AppState holds it now, so it is called again after every
    // change instead of being kept.
    SessionItem item() const { return *state->item(kItem); }
    std::optional<QString> stored() const { return SessionMeta::load(item().dir)->userNote; }

    // Replaces the text as the user would: select everything, then type.
    static void typeOver(NoteEditor& field, const QString& text) {
        field.field()->setFocus();
        field.field()->selectAll();
        // keyClicks with an empty string types nothing and would leave the old text selected, so
        // an empty replacement deletes the selection with Backspace.
        if (text.isEmpty())
            QTest::keyClick(field.field(), Qt::Key_Backspace);
        else
            QTest::keyClicks(field.field(), text);
    }

    InterfaceLanguage polish{"pl"};
    std::unique_ptr<AppState> state;
};

} // namespace

TEST_F(NoteFieldTest, SavesTheTrimmedTextAfterTheUserStops) {
    // Trimming gives: " abc " becomes "abc", while an empty text and one of only spaces both store
    // no note at all (nullopt).
    const std::vector<std::pair<QString, std::optional<QString>>> cases
        = {{" abc ", "abc"}, {"", std::nullopt}, {"   ", std::nullopt}};
    for (const auto& [typed, expected] : cases) {
        // Each case starts from the same stored note, so the earlier case's save cannot satisfy
        // this case's checks.
        state->setUserNote("Od Anny", item());
        InlineNoteField field(*state, item());
        field.show();
        typeOver(field, typed);
        // Right after typing, the old note must still be on disk: the save waits for the pause.
        EXPECT_EQ(stored(), "Od Anny") << "saved before the pause: " << typed.toStdString();
        EXPECT_EVENTUALLY_EQ(stored(), expected, 10000);
    }
}

TEST_F(NoteFieldTest, TextThatTrimsToTheStoredOneWritesNothing) {
    InlineNoteField field(*state, item());
    field.show();
    // itemsChanged counts writes. The typed text trims to exactly the stored note, so even an
    // explicit save must emit nothing.
    QSignalSpy changes(state.get(), &AppState::itemsChanged);
    typeOver(field, "Od Anny  ");
    field.save();
    EXPECT_EQ(changes.size(), 0);
}

TEST_F(NoteFieldTest, ClosingWithinThePauseKeepsTheEdit) {
    {
        NoteField field(*state, item());
        field.show();
        typeOver(field, "Szybka notatka");
        // Hiding flushes the pending edit at once, before the pause would have ended.
        field.hide();
        EXPECT_EQ(stored(), "Szybka notatka");
    }
    {
        NoteField field(*state, item());
        field.show();
        typeOver(field, "Jeszcze szybsza");
    } // gone without being hidden first
    EXPECT_EQ(stored(), "Jeszcze szybsza");
}

// The sheet and the line under the title edit one description: a field the user did not
// touch never writes its old text back, and shows the new one.
TEST_F(NoteFieldTest, UntouchedFieldNeverWritesAnOldTextBack) {
    InlineNoteField inlineField(*state, item());
    inlineField.show();
    {
        NoteField sheet(*state, item());
        sheet.show();
        typeOver(sheet, "Nowy opis z arkusza");
        sheet.save();
        // The inline field gets the item as the sheet left it. It holds no edit of its own, so it
        // takes the new text.
        inlineField.setItem(item());
    }
    EXPECT_EQ(inlineField.text(), "Nowy opis z arkusza");
    inlineField.field()->setFocus();
    inlineField.field()->clearFocus(); // leaving the field saves, but it holds nothing of its own
    inlineField.save();
    EXPECT_EQ(stored(), "Nowy opis z arkusza");
}

TEST_F(NoteFieldTest, ReturnSavesAndTheInlineFieldLetsGo) {
    InlineNoteField field(*state, item());
    field.show();
    // Lets the show and its focus handling finish before typing, so they cannot take the focus
    // away mid-test.
    settleEvents();
    typeOver(field, "Po Enterze");
    QTest::keyClick(field.field(), Qt::Key_Return);
    EXPECT_EQ(stored(), "Po Enterze");
    EXPECT_FALSE(field.field()->hasFocus());
    EXPECT_EQ(field.text(), "Po Enterze"); // Return did not break the line
}

TEST_F(NoteFieldTest, AskedForFieldTakesTheFocusOnce) {
    // focusNoteFor names the item whose field should grab the focus; the first field to appear
    // consumes it, clearing it.
    state->editing.focusNoteFor = kItem;
    QWidget window;
    auto* first = new InlineNoteField(*state, item(), &window);
    window.show();
    settleEvents();
    EXPECT_TRUE(first->field()->hasFocus());
    EXPECT_FALSE(state->editing.focusNoteFor.has_value());

    auto* second = new NoteField(*state, item(), &window);
    second->show();
    settleEvents();
    // The request was already used up, so a second field for the same item stays unfocused.
    EXPECT_FALSE(second->field()->hasFocus());
}

TEST_F(NoteFieldTest, Looks) {
    Snapshot::Sheet sheet;
    InlineNoteField filled(*state, item());
    filled.setFixedWidth(520);
    sheet.add("inline, filled", &filled);
    // The filled field was built before this, so it keeps the text; the two fields built after it
    // see an empty note.
    state->setUserNote("", item());
    InlineNoteField empty(*state, item());
    empty.setFixedWidth(520);
    sheet.add("inline, empty", &empty);
    NoteField boxed(*state, item());
    boxed.setFixedWidth(480);
    sheet.add("sheet field, empty", &boxed);
    sheet.save("note_fields");
}

// The sheet's field is as wide as the description sheet makes it; its long placeholder wraps
// and shows whole in both languages.
TEST_F(NoteFieldTest, PlaceholderShowsWholeAtTheSheetsWidth) {
    // With no note the placeholder shows, and its size is what this test measures.
    state->setUserNote(QString(), item());
    ASSERT_FALSE(item().meta.userNote);
    Snapshot::Sheet sheet;
    for (const char* language : {"pl", "en"}) {
        const InterfaceLanguage shown(language);
        NoteField field(*state, item());
        field.resize(480, field.sizeHint().height());
        field.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
        // Flushes pending layout requests so the viewport has its final size before it is
        // measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto* edit = field.field();
        const auto placeholder = edit->placeholderText();
        // The height needed to show the placeholder word-wrapped at the viewport's width; the
        // 10000-high box leaves the height free.
        const auto wanted
            = edit->fontMetrics().boundingRect(QRect(0, 0, edit->viewport()->width(), 10000),
                Qt::AlignTop | Qt::TextWordWrap, placeholder);
        EXPECT_GE(edit->viewport()->height(), wanted.height()) << language;
        EXPECT_LE(wanted.width(), edit->viewport()->width()) << language;
        sheet.add(QStringLiteral("empty (%1)").arg(language), &field);

        // Typing does not make the field lower than its placeholder: it does not jump.
        const int empty = edit->height();
        QTest::keyClicks(edit, QStringLiteral("A"));
        EXPECT_EQ(edit->height(), empty) << language;
        // Clears the typed letter so the next language starts from an empty field again.
        edit->clear();
    }
    sheet.save(QStringLiteral("note_field_placeholder"));
}
