/*
 * Tests the helpers that read and write text widgets in CR LF text, where a line break counts as
 * two units, while the QTextDocument holds each break as one. Around that mapping they cover
 * selection, replacement and insertion at the caret, the data-changed flag, text margins, the font
 * size table, and the list helpers on both QListWidget and ListBox. They also cover the first-key
 * rule of ListBox, clipboard line breaks, and the accessible name of a group box. TextBoxTest
 * builds one shown window per test holding one widget of each kind, and most tests work on those
 * widgets.
 */
#include "test_ui_fixture.h"

#include "ui/listbox.h"
#include "ui/noteedit.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QVBoxLayout>

#include <memory>

using namespace qvl::ui;
using namespace qvl::ui::testing;

namespace {

// The line break used in every expected text, since the helpers report text in CR LF form.
const QString CRLF = QStringLiteral("\r\n");

// The layout makes every widget a child of window, so resetting window in TearDown deletes them
// all; the raw pointers below own nothing.
class TextBoxTest : public UiTest
{
protected:
    // A shown window with a note box, a line box, a combo box, a list and a button.
    void SetUp() override
    {
        UiTest::SetUp();
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        note = new NoteEdit;
        line = new QLineEdit;
        combo = new QComboBox;
        combo->setEditable(true);
        list = new QListWidget;
        button = new QPushButton("K1");
        for (QWidget* w : {static_cast<QWidget*>(note), static_cast<QWidget*>(line), static_cast<QWidget*>(combo),
                           static_cast<QWidget*>(list), static_cast<QWidget*>(button)})
            layout->addWidget(w);
        window->resize(400, 500);
        window->show();
        // Waits for activation so that the later hasFocus checks reflect real keyboard focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        UiTest::TearDown();
    }

    std::unique_ptr<QWidget> window;
    NoteEdit* note = nullptr;
    QLineEdit* line = nullptr;
    QComboBox* combo = nullptr;
    QListWidget* list = nullptr;
    QPushButton* button = nullptr;
};

TEST(LineBreaks, ConversionsAtTheWidgetBoundary)
{
    // A lone LF, a lone CR and a CR LF each become one CR LF. "\r\r\n\n" reads as CR, CR LF, LF,
    // which gives three breaks.
    EXPECT_EQ(ToCrLf("a\nb\r\nc\rd\n"), "a\r\nb\r\nc\r\nd\r\n");
    EXPECT_EQ(ToCrLf("\r\r\n\n"), "\r\n\r\n\r\n");
    EXPECT_EQ(ToLf("a\r\nb\rc\nd"), "a\nb\nc\nd");
    EXPECT_EQ(ToLf("\r\r\n\n"), "\n\n\n");
    EXPECT_EQ(ToLf(ToCrLf("x\ny\n\nz")), "x\ny\n\nz");
}

TEST_F(TextBoxTest, TextRoundTripsWithCrLfNoBreakSpacesAndLineSeparators)
{
    // Covers empty text, text made only of breaks, a no-break space, U+2028, tabs and doubled
    // blanks, and a surrogate pair. Each must read back unchanged, with CR LF counted as two units
    // in the length.
    const QString cases[] = {
        "a" + CRLF + "b",
        "",
        CRLF,
        CRLF + CRLF + "x" + CRLF,
        QString("1") + QChar(0x00A0) + "000" + CRLF + "a" + QChar(0x2028) + "b",
        "Заметка" + CRLF + "\tс табуляцией  и  пробелами " + CRLF,
        QString("emoji ") + QString::fromUcs4(U"\U0001F600") + CRLF + "z",
    };
    for (const QString& text : cases) {
        note->setPlainText(text);
        EXPECT_EQ(CanonicalText(note), text) << text.toStdString();
        EXPECT_EQ(GetText(note), text);
        EXPECT_EQ(CanonicalLength(note), text.size());
    }
    // Lone breaks come back as CR LF: the one change a save from the editor makes.
    note->setPlainText("a\nb\rc");
    EXPECT_EQ(CanonicalText(note), "a" + CRLF + "b" + CRLF + "c");
}

TEST_F(TextBoxTest, PositionMappingBetweenCrLfAndDocument)
{
    note->setPlainText("ab" + CRLF + CRLF + "cd");
    const QTextDocument* doc = note->document();
    // canonical: a0 b1 CR2 LF3 CR4 LF5 c6 d7 end8; document: a0 b1 |2 |3 c4 d5 end6
    const struct
    {
        int canonical;
        int document;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 5}, {8, 6}, {99, 6}, {-5, 0}};
    // Both halves of a CR LF (canonical 2 and 3) map to the single document break at 2.
    // Out-of-range values clamp, so 99 becomes the end (6) and -5 becomes 0.
    for (const auto& c : cases)
        EXPECT_EQ(ToDocumentPosition(doc, c.canonical), c.document) << c.canonical;
    for (int d = 0; d <= 6; ++d)
        EXPECT_EQ(ToDocumentPosition(doc, ToCanonicalPosition(doc, d)), d);
    // Document position 4 is "c", which sits after two CR LF pairs, so its canonical position is 4
    // + 2 = 6.
    EXPECT_EQ(ToCanonicalPosition(doc, 4), 6);

    note->setPlainText(QString("x") + QString::fromUcs4(U"\U0001F600") + "y");
    // The emoji takes canonical 1 and 2; position 2 lies inside the pair and maps back to the
    // pair's start at 1.
    EXPECT_EQ(ToDocumentPosition(note->document(), 2), 1) << "inside a surrogate pair: the pair's start";
}

TEST_F(TextBoxTest, SelectRangeGetSelStartAndGetSelTextInCrLfPositions)
{
    note->setPlainText("a" + CRLF + "b");
    // In "a", CR LF, "b", the letter b is at canonical 3.
    SelectRange(note, 3, 1);
    EXPECT_EQ(GetSelStart(note), 3);
    EXPECT_EQ(GetSelLength(note), 1);
    EXPECT_EQ(GetSelText(note), "b");

    SelectRange(note, 0, 4);
    EXPECT_EQ(GetSelText(note), "a" + CRLF + "b");
    SelectRange(note, 1, 2);
    EXPECT_EQ(GetSelText(note), CRLF);
    // A start of 2 falls between CR and LF and moves back to 1. A length of 50 clamps at the end,
    // so the selection is CR LF plus "b".
    SelectRange(note, 2, 50);
    EXPECT_EQ(GetSelStart(note), 1) << "between CR and LF lands at the end of the line";
    EXPECT_EQ(GetSelText(note), CRLF + "b");
    // The range -3 to -1 clamps to 0 at both ends, so nothing is selected.
    SelectRange(note, -3, 2);
    EXPECT_EQ(GetSelStart(note), 0);
    EXPECT_EQ(GetSelText(note), "");

    // Long note, far from the start: the range is scrolled into view without taking the focus.
    QString longText;
    for (int i = 0; i < 400; ++i)
        longText += "строка " + QString::number(i) + CRLF;
    note->setPlainText(longText);
    button->setFocus();
    // indexOf on the CR LF text yields a position on the same scale SelectRange takes.
    const int start = static_cast<int>(longText.indexOf("строка 300"));
    SelectRange(note, start, 10);
    EXPECT_EQ(GetSelText(note), "строка 300");
    EXPECT_GT(note->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(button->hasFocus());

    line->setText("abcdef");
    SelectRange(line, 2, 3);
    EXPECT_EQ(GetSelStart(line), 2);
    EXPECT_EQ(GetSelText(line), "cde");
    line->setCursorPosition(4);
    EXPECT_EQ(GetSelStart(line), 4) << "the caret without a selection";
    // A widget that holds no text reports -1.
    EXPECT_EQ(GetSelStart(button), -1);
}

TEST_F(TextBoxTest, ReplaceSelectionIsOneUndoStepSelectsTheInsertedTextAndFocuses)
{
    note->setPlainText("раз" + CRLF + "два три");
    button->setFocus();
    // "раз" is 3 units and CR LF adds 2, so "два" starts at canonical 5.
    SelectRange(note, 5, 3); // "два"
    ReplaceSelection(note, "<hide>два</hide>");
    EXPECT_EQ(CanonicalText(note), "раз" + CRLF + "<hide>два</hide> три");
    EXPECT_EQ(GetSelStart(note), 5);
    EXPECT_EQ(GetSelText(note), "<hide>два</hide>");
    EXPECT_TRUE(note->hasFocus());
    note->undo();
    EXPECT_EQ(CanonicalText(note), "раз" + CRLF + "два три");

    SelectRange(note, 5, 3);
    // An empty replacement deletes the range and leaves the caret at 5 with nothing selected; it
    // is still a single undo step.
    ReplaceSelection(note, "");
    EXPECT_EQ(CanonicalText(note), "раз" + CRLF + " три");
    EXPECT_EQ(GetSelStart(note), 5);
    EXPECT_EQ(GetSelLength(note), 0);
    note->undo();
    EXPECT_EQ(CanonicalText(note), "раз" + CRLF + "два три");

    // Lone LFs grow when read back: the whole inserted text is still selected.
    SelectRange(note, 0, 0);
    // The inserted text is 5 units but reads back as 7 once each LF becomes CR LF, and the
    // selection still spans all of it.
    ReplaceSelection(note, "x\ny\nz");
    EXPECT_EQ(GetSelText(note), "x" + CRLF + "y" + CRLF + "z");

    line->setText("abc");
    SelectRange(line, 1, 1);
    ReplaceSelection(line, "XYZ");
    EXPECT_EQ(line->text(), "aXYZc");
    EXPECT_EQ(line->selectedText(), "XYZ");
    EXPECT_TRUE(line->hasFocus());
}

TEST_F(TextBoxTest, SetLargeTextOnlyWhileConnected)
{
    bool connected = false;
    // While the predicate returns false, SetLargeText leaves the note untouched.
    SetConnectedSource([&] { return connected; });
    note->setPlainText("старый" + CRLF + "текст");
    SetLargeText(note, "новый");
    EXPECT_EQ(CanonicalText(note), "старый" + CRLF + "текст");

    connected = true;
    // Two sizes on either side of 65536 units, each with a CR LF at 100 and 101; both must come
    // back whole.
    for (int n : {65535, 65536}) {
        QString text(n, QChar(u'ж'));
        text[100] = u'\r';
        text[101] = u'\n';
        SetLargeText(note, text);
        EXPECT_EQ(CanonicalText(note), text) << n;
    }
    SetLargeText(line, "заголовок");
    EXPECT_EQ(line->text(), "заголовок");
}

TEST_F(TextBoxTest, DataChangedIsSetByEveryTextChangeAndClearedOnlyExplicitly)
{
    EXPECT_FALSE(DataChanged(note));
    note->setPlainText("код тоже считается");
    EXPECT_TRUE(DataChanged(note));
    SetDataChanged(note, false);
    QFont f = note->font();
    f.setPointSizeF(9.75);
    note->setFont(f);
    // By the table, 9.75 steps up to 12.
    StepFontSize(note, "up");
    ASSERT_EQ(note->font().pointSizeF(), 12);
    // Neither the font step nor the margin change sets the flag; the typed key afterwards does.
    SetTextMargins(note, 5, 5);
    EXPECT_FALSE(DataChanged(note)) << "a font or margin change is no change of the note";
    QTest::keyClicks(note, "x");
    EXPECT_TRUE(DataChanged(note));

    // Both boxes are prepared before their flags are read.
    PrepareLineBox(line);
    PrepareLineBox(combo);
    EXPECT_FALSE(DataChanged(line));
    line->setText("a");
    EXPECT_TRUE(DataChanged(line));
    SetDataChanged(line, false);
    // Setting the text the box already holds leaves the cleared flag alone.
    line->setText("a");
    EXPECT_FALSE(DataChanged(line)) << "the same text is no change";
    combo->setEditText("группа");
    EXPECT_TRUE(DataChanged(combo));
    EXPECT_TRUE(DataChanged(combo->lineEdit())) << "the combo's line edit shares its flag";

    const QString title(40000, QChar(u'т'));
    line->setText(title);
    EXPECT_EQ(line->text().size(), title.size()) << "a long title is not cut";
}

TEST_F(TextBoxTest, SetTextMarginsOnTextBoxesOnly)
{
    // A margin of -1 keeps that side as it is: (7, -1) keeps the right at 3, and (-1, 2) keeps the
    // left at 7.
    SetTextMargins(note, 3, 3);
    EXPECT_EQ(note->leftTextMargin(), 3);
    EXPECT_EQ(note->rightTextMargin(), 3);
    // The left margin shows up as the viewport's offset inside the contents rect.
    EXPECT_EQ(note->viewport()->geometry().left() - note->contentsRect().left(), 3);
    SetTextMargins(note, -1, -1, true);
    SetTextMargins(note, 7, -1);
    EXPECT_EQ(note->leftTextMargin(), 7);
    EXPECT_EQ(note->rightTextMargin(), 3);
    SetTextMargins(note, -1, 2);
    EXPECT_EQ(note->leftTextMargin(), 7);
    EXPECT_EQ(note->rightTextMargin(), 2);

    note->setPlainText("текст");
    note->setFocus();
    // The caret is put at the end so that typing X leaves one undo step. The margin call with true
    // must keep the selection "ек", keep the flag clear, and keep that step, which undo then
    // removes.
    SelectRange(note, 5, 0);
    QTest::keyClicks(note, "X");
    SelectRange(note, 1, 2);
    SetDataChanged(note, false);
    SetTextMargins(note, 3, 3, true);
    EXPECT_EQ(GetSelText(note), "ек");
    EXPECT_FALSE(DataChanged(note));
    note->undo();
    EXPECT_EQ(CanonicalText(note), "текст") << "undo history kept: nothing was set again";

    SetTextMargins(line, 4, -1);
    EXPECT_EQ(line->textMargins().left(), 4);
    // Neither call changes the margins of the combo's line edit, and a list is ignored.
    const QMargins comboMargins = combo->lineEdit()->textMargins();
    SetTextMargins(combo, 9, 9);
    SetTextMargins(combo->lineEdit(), 9, 9);
    EXPECT_EQ(combo->lineEdit()->textMargins(), comboMargins);
    SetTextMargins(list, 9, 9); // nothing, and no crash
}

TEST_F(TextBoxTest, StepFontSizeThroughTheTable)
{
    // The cases walk the table's sizes 8.25, 9.75, 12, 13.5, 18 and 24, stopping at either end.
    // Sizes not in the table (10, 11.25) stay as they are, the direction ignores case, and an
    // unknown direction does nothing.
    const struct
    {
        double from;
        const char* direction;
        double to;
    } cases[] = {
        {9.75, "up", 12},   {12, "up", 13.5},     {13.5, "up", 18},       {18, "up", 24},
        {24, "up", 24},     {9.75, "down", 8.25}, {8.25, "down", 8.25},   {9.75, "Up", 12},
        {12, "DOWN", 9.75}, {10, "up", 10},       {11.25, "down", 11.25}, {9.75, "sideways", 9.75},
    };
    for (const auto& c : cases) {
        QFont f = note->font();
        f.setPointSizeF(c.from);
        note->setFont(f);
        SetTextMargins(note, 0, 0);
        StepFontSize(note, c.direction);
        EXPECT_EQ(note->font().pointSizeF(), c.to) << c.from << " " << c.direction;
        if (c.to != c.from) {
            // Margins were set to 0 just before, yet after any actual step the left margin reads
            // 3.
            EXPECT_EQ(note->leftTextMargin(), 3) << "margins applied again";
        }
    }
    // A null widget must be accepted without a crash.
    StepFontSize(nullptr, "up");
}

TEST_F(TextBoxTest, InsertTextAtCaretOfTheFocusedBox)
{
    note->setPlainText("слово");
    note->setFocus();
    // Canonical 5 is the end of "слово".
    SelectRange(note, 5, 0);
    InsertTextAtCaret("!");
    EXPECT_EQ(CanonicalText(note), "слово!");
    EXPECT_EQ(GetSelStart(note), 6);

    note->setPlainText("a" + CRLF + "слово b");
    // This selects "слово" (3 to 8). The insert goes in at the selection's start and keeps the
    // word; the caret lands after "[x]" at 6 with no selection, and one undo takes it back.
    SelectRange(note, 3, 5);
    InsertTextAtCaret("[x]");
    EXPECT_EQ(CanonicalText(note), "a" + CRLF + "[x]слово b") << "the selected word stays";
    EXPECT_EQ(GetSelStart(note), 6);
    EXPECT_EQ(GetSelLength(note), 0);
    EXPECT_TRUE(note->hasFocus());
    note->undo();
    EXPECT_EQ(CanonicalText(note), "a" + CRLF + "слово b");

    combo->setFocus();
    combo->setEditText("ab");
    // Selects "b"; as in the note, "-" goes in before it and "b" stays.
    combo->lineEdit()->setSelection(1, 1);
    InsertTextAtCaret("-");
    EXPECT_EQ(combo->currentText(), "a-b");

    list->addItem("строка");
    // With the list focused no text box has the caret, so neither the note nor the list item
    // changes.
    list->setFocus();
    const QString before = CanonicalText(note);
    InsertTextAtCaret("x");
    EXPECT_EQ(CanonicalText(note), before);
    EXPECT_EQ(list->item(0)->text(), "строка");
}

TEST_F(TextBoxTest, ControlSelectionOfTextAndComboBoxes)
{
    note->setPlainText("a" + CRLF + "bc");
    SelectRange(note, 3, 2);
    // The selection carries the whole text plus start and length, all in CR LF units.
    const ControlSelection s = GetControlSelection(note);
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.text, "a" + CRLF + "bc");
    EXPECT_EQ(s.start, 3);
    EXPECT_EQ(s.length, 2);

    combo->setEditText("группа");
    EXPECT_TRUE(GetControlSelection(combo).valid);
    EXPECT_EQ(GetControlSelection(combo).text, "группа");

    // For a button or a null pointer the result is invalid, with empty text and zero start and
    // length.
    const ControlSelection none = GetControlSelection(button);
    EXPECT_FALSE(none.valid);
    EXPECT_TRUE(none.text.isEmpty());
    EXPECT_EQ(none.start, 0);
    EXPECT_EQ(none.length, 0);
    EXPECT_FALSE(GetControlSelection(nullptr).valid);
}

TEST_F(TextBoxTest, ListCurSelRoundsHalfToEvenAndSendsNoClick)
{
    for (int i = 0; i < 6; ++i)
        list->addItem(QString::number(i));
    QSignalSpy clicks(list, &QListWidget::currentRowChanged);
    // Halves round to even: 2.5 gives 2, 3.5 gives 4, 4.5 gives 4. An index that is out of range
    // after rounding (6, -2, 1e12, 5.5 rounded to 6) returns -1 and keeps the selection. -1
    // returns 0 and leaves row 4 selected.
    const struct
    {
        double index;
        int result;
        int selected;
    } cases[] = {
        {2.5, 2, 2}, {3.5, 4, 4},   {-1, 0, 4},   {0.4, 0, 0}, {6, -1, 0},
        {-2, -1, 0}, {1e12, -1, 0}, {5.5, -1, 0}, {4.5, 4, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetListCurSel(list, c.index), c.result) << c.index;
        EXPECT_EQ(GetListCurSel(list), c.selected) << c.index;
    }
    // None of these calls may emit currentRowChanged.
    EXPECT_EQ(clicks.count(), 0);
    // -1 reads the selected row (4); any other value sets it.
    EXPECT_EQ(GetOrSetListIndex(list, -1), 4);
    EXPECT_EQ(GetOrSetListIndex(list, 1), 1);
    EXPECT_EQ(GetListCurSel(list), 1);

    // A current row is not a selection.
    list->clearSelection();
    // Moves only the current row; GetListCurSel reads the selection, so it reports -1.
    list->setCurrentRow(3, QItemSelectionModel::NoUpdate);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(GetListCurSel(list), -1);
    EXPECT_EQ(GetListCount(list), 6);
    EXPECT_EQ(GetListCount(nullptr), -1);
}

TEST_F(TextBoxTest, ListTopIndexSurvivesARefill)
{
    list->setUniformItemSizes(true);
    EXPECT_EQ(GetListTopIndex(list), 0) << "empty list";
    for (int i = 0; i < 1000; ++i)
        list->addItem("заметка " + QString::number(i));
    // Success returns 0. Rows 1000 and -1 are out of range: they return -1 and leave the top row
    // at 500.
    EXPECT_EQ(SetListTopIndex(list, 500), 0);
    EXPECT_EQ(GetListTopIndex(list), 500);
    EXPECT_EQ(SetListTopIndex(list, 1000), -1);
    EXPECT_EQ(SetListTopIndex(list, -1), -1);
    EXPECT_EQ(GetListTopIndex(list), 500);

    list->clear();
    for (int i = 0; i < 1000; ++i)
        list->addItem("заметка " + QString::number(i));
    EXPECT_EQ(SetListTopIndex(list, 420), 0);
    EXPECT_EQ(GetListTopIndex(list), 420);
    EXPECT_EQ(SetListCurSel(list, 421), 421);
    // Row 421 is already visible just under the top row 420, so selecting it must not scroll; row
    // 900 is not, and must be scrolled into view.
    EXPECT_EQ(GetListTopIndex(list), 420) << "a visible row does not scroll";
    EXPECT_EQ(SetListCurSel(list, 900), 900);
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(900)))) << "scrolled into view";
}

// The note list's own view: the same operations over its model, its "click" silenced the same way.
TEST_F(TextBoxTest, ListBoxModelViewKeepsTheListBoxOperations)
{
    // ListBox is filled through setTexts over its model, and the same free list helpers must work
    // on it; text beyond the last row is empty.
    auto* box = new ListBox;
    window->layout()->addWidget(box);
    box->setUniformItemSizes(true);
    box->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    box->setSelectionMode(QAbstractItemView::SingleSelection);
    QCoreApplication::processEvents();
    // itemSelectionChanged stands for a click: selection made by code must emit none, a mouse
    // click exactly one.
    QSignalSpy clicks(box, &ListBox::itemSelectionChanged);
    EXPECT_EQ(GetListCount(box), 0);
    EXPECT_EQ(GetListTopIndex(box), 0) << "empty list";
    EXPECT_EQ(GetListCurSel(box), -1);

    QStringList titles;
    for (int i = 0; i < 1000; ++i)
        titles << "заметка " + QString::number(i);
    box->setTexts(titles);
    EXPECT_EQ(GetListCount(box), 1000);
    EXPECT_EQ(box->text(7), "заметка 7");
    EXPECT_EQ(box->text(1000), QString());
    EXPECT_EQ(SetListCurSel(box, 2.5), 2);
    EXPECT_EQ(SetListCurSel(box, 1000), -1);
    EXPECT_EQ(GetListCurSel(box), 2);
    EXPECT_EQ(SetListTopIndex(box, 420), 0);
    EXPECT_EQ(GetListTopIndex(box), 420);
    EXPECT_EQ(SetListCurSel(box, 900), 900);
    EXPECT_TRUE(box->viewport()->rect().contains(box->visualRect(box->model()->index(900, 0)))) << "scrolled into view";
    EXPECT_EQ(clicks.count(), 0);

    // A user's click is the one that is heard.
    const QModelIndex row = box->model()->index(901, 0);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualRect(row).center());
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(GetListCurSel(box), 901);

    // A refill is one model reset and leaves no selection behind.
    box->setTexts({"a", "b"});
    EXPECT_EQ(GetListCount(box), 2);
    EXPECT_EQ(GetListCurSel(box), -1);
}

// A list without a selected row: the first Down, Up, Home or Space selects the first title, however
// the list came to have no selection (focus after a fill, a refill while focused, one title only).
TEST_F(TextBoxTest, FirstKeyInAListWithoutASelectionSelectsTheFirstRow)
{
    // Each key is tried on a fresh ListBox for each way of having no selection. After that first
    // key, a further Down moves to row 1, or stays on 0 when there is only one title.
    const struct
    {
        const char* how;
        QStringList titles;
        bool refillWhileFocused;
    } lists[] = {
        {"tabbed into after a fill", {"a", "b", "c"}, false},
        {"refilled while it has the focus", {"a", "b", "c"}, true},
        {"one title", {"a"}, false},
        {"one title, refilled while focused", {"a"}, true},
    };
    const struct
    {
        Qt::Key key;
        const char* name;
    } keys[] = {{Qt::Key_Down, "Down"}, {Qt::Key_Up, "Up"}, {Qt::Key_Home, "Home"}, {Qt::Key_Space, "Space"}};
    for (const auto& l : lists) {
        for (const auto& [key, name] : keys) {
            SCOPED_TRACE(std::string(l.how) + ", " + name);
            auto box = std::make_unique<ListBox>();
            window->layout()->addWidget(box.get());
            box->show();
            box->setSelectionMode(QAbstractItemView::SingleSelection);
            box->setTexts(l.titles);
            line->setFocus();
            // Focus starts on the line box so the list receives a real tab focus-in.
            box->setFocus(Qt::TabFocusReason);
            if (l.refillWhileFocused)
                box->setTexts(l.titles);
            ASSERT_TRUE(box->hasFocus());
            ASSERT_EQ(GetListCurSel(box.get()), -1);
            QSignalSpy clicks(box.get(), &ListBox::itemSelectionChanged);

            QTest::keyClick(box.get(), key);
            EXPECT_EQ(GetListCurSel(box.get()), 0);
            EXPECT_EQ(box->currentIndex().row(), 0);
            // The first-key selection, unlike selection by code, must emit one
            // itemSelectionChanged.
            EXPECT_EQ(clicks.count(), 1) << "the selection is heard as a click";

            // From there on the keys move as usual.
            QTest::keyClick(box.get(), Qt::Key_Down);
            EXPECT_EQ(GetListCurSel(box.get()), l.titles.size() > 1 ? 1 : 0);
        }
    }
}

// A chord is not the first key: with Ctrl, Alt or Meta held the list keeps its usual keys, from
// the current row (a Ctrl+Space that switches the keyboard layout must not pick the first note).
TEST_F(TextBoxTest, AChordInAListWithoutASelectionIsNotTheFirstKey)
{
    // The current row is set without selecting it. A chord then acts from that row: Space selects
    // the row itself, Down goes from 1 to 2, Up goes from 2 to 1, and none of them picks row 0.
    const struct
    {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int current; // the current row, not selected
        int selected;
    } cases[] = {
        {"Ctrl+Space on the current row", Qt::Key_Space, Qt::ControlModifier, 2, 2},
        {"Alt+Space on the current row", Qt::Key_Space, Qt::AltModifier, 2, 2},
        {"Meta+Space on the current row", Qt::Key_Space, Qt::MetaModifier, 2, 2},
        {"Ctrl+Down from the current row", Qt::Key_Down, Qt::ControlModifier, 1, 2},
        {"Alt+Down from the current row", Qt::Key_Down, Qt::AltModifier, 1, 2},
        {"Meta+Up from the current row", Qt::Key_Up, Qt::MetaModifier, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto box = std::make_unique<ListBox>();
        window->layout()->addWidget(box.get());
        box->show();
        box->setSelectionMode(QAbstractItemView::SingleSelection);
        box->setTexts({"a", "b", "c", "d"});
        box->setFocus(Qt::TabFocusReason);
        if (c.current >= 0)
            box->selectionModel()->setCurrentIndex(box->model()->index(c.current, 0), QItemSelectionModel::NoUpdate);
        ASSERT_EQ(GetListCurSel(box.get()), -1);

        QTest::keyClick(box.get(), c.key, c.modifiers);
        EXPECT_EQ(GetListCurSel(box.get()), c.selected);
    }
}

TEST_F(TextBoxTest, ClipboardTextEntersAsCrLfAndLeavesAsLf)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // On the way in, both the lone LF and the CR LF become CR LF; on the way out, CR LF becomes
    // LF.
    clipboard->setText("одна\nдве\r\nтри");
    EXPECT_EQ(ClipboardText(), "одна" + CRLF + "две" + CRLF + "три");
    SetClipboardText("a" + CRLF + "b");
    EXPECT_EQ(clipboard->text(), "a\nb");
}

} // namespace

// Qt reads a combo box by its current text; a group box must be read by its label, and follow it
// when a setting renames the label.
TEST_F(TextBoxTest, AGroupBoxIsNamedByItsLabelAndShowsItsGroupAsItsValue)
{
    // The label is the box's buddy, so the box's accessible name comes from the label text, and
    // its value is the current group.
    auto* label = new QLabel(QStringLiteral("Группа:"), window.get());
    QComboBox* group = NewGroupBox(QStringLiteral("P1"), window.get());
    label->setBuddy(group);
    group->addItem(QStringLiteral("Дом"));
    group->setCurrentText(QStringLiteral("Дом"));
    window->layout()->addWidget(label);
    window->layout()->addWidget(group);

    // The interface is fetched once and read again after the label is renamed, so the name must
    // follow the label at read time.
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(group);
    ASSERT_NE(a11y, nullptr);
    EXPECT_EQ(a11y->role(), QAccessible::ComboBox);
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Группа:"));
    EXPECT_EQ(a11y->text(QAccessible::Value), QStringLiteral("Дом"));

    label->setText(QStringLiteral("Раздел:"));
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Раздел:"));

    // A name given to the box itself wins over its label.
    group->setAccessibleName(QStringLiteral("Фильтр групп"));
    EXPECT_EQ(a11y->text(QAccessible::Name), QStringLiteral("Фильтр групп"));
}
