#include "crypto/windows/Frm4.h"

#include "crypto/cryptstate.h"
#include "crypto/keygeneration.h"
#include "crypto/secure.h"
#include "tools/tagblocks.h"
#include "ui/formlayout.h"
#include "ui/formregistry.h"
#include "ui/textbox.h"
#include "ui/twips.h"
#include "ui/windowops.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <limits>
#include <utility>

namespace qvl::crypto {

namespace {

// The client area below the menu bar, in twips.
constexpr int kClientWidth = 4245;
constexpr int kClientHeight = 3975;

const QString kCaption = QStringLiteral("Шифрование");
const QString kCaptionWorking = QStringLiteral("Шифрование: в работе");
const QColor kKeyNotSet(254, 214, 214);

// QLineEdit drops its selection when it loses the focus; the key box keeps it visible, so that a
// generated key can be seen selected while the user works in the note.
//
// Under X11 QLineEdit also offers its selection as the primary selection after every key it handles
// and every mouse release, and any program could then read the key. The box takes that offer back
// before the event loop could serve a request for it, so the primary selection is left empty;
// copying with Ctrl+C is not touched.
class KeyLineEdit final : public QLineEdit
{
public:
    explicit KeyLineEdit(QWidget* parent) : QLineEdit(parent)
    {
        connect(QGuiApplication::clipboard(), &QClipboard::selectionChanged, this, [this] {
            if (m_eventDepth > 0)
                m_offeredSelection = true;
        });
    }

protected:
    bool event(QEvent* event) override
    {
        ++m_eventDepth;
        const bool handled = QLineEdit::event(event);
        if (--m_eventDepth == 0 && std::exchange(m_offeredSelection, false)) {
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (clipboard->ownsSelection())
                clipboard->clear(QClipboard::Selection);
        }
        return handled;
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        const int start = selectionStart();
        const int length = int(selectedText().size());
        QLineEdit::focusOutEvent(event);
        if (start >= 0 && length > 0 && !hasSelectedText())
            setSelection(start, length);
    }

private:
    int m_eventDepth = 0;
    bool m_offeredSelection = false;
};

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Some Qt styles ignore a button's palette; a style sheet colours it everywhere.
void colourButton(QPushButton* b, const QColor& colour)
{
    QFont f = ui::SecondaryWindowFont();
    f.setPointSizeF(8.25);
    f.setBold(true);
    b->setFont(f);
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #808080; }"
                                    "QPushButton:pressed { background-color: %2; }"
                                    "QPushButton:disabled { color: #808080; }")
                         .arg(colour.name(), colour.darker(115).name()));
}

QPointer<Frm4>& sharedWindow()
{
    static QPointer<Frm4> window;
    return window;
}

} // namespace

Frm4::Frm4(CryptState& keys, IMessages& messages, QWidget* noteBox, QWidget* owner)
    // A dialog-type window: Qt names the owner to an X11 window manager (WM_TRANSIENT_FOR) only for
    // that type, and the window manager then keeps it above its owner and minimises it with it.
    : QvlForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowMinimizeButtonHint),
      m_keys(keys), m_messages(messages), m_note(noteBox), m_commands(keys, m_note, messages, m_self)
{
    setObjectName(QStringLiteral("Frm4"));
    setFont(ui::SecondaryWindowFont());
    setWindowTitle(kCaption);
    setTag(kCaption);
    setWindowIcon(style()->standardIcon(QStyle::SP_VistaShield));
    buildControls();
    // Sized before its first show: Qt would size it while showing it, after making its native
    // window, and then take the place set at load for the client area's, a title bar too high.
    ui::SetFixedFrame(this, sizeHint(), ui::FixedFrame::WithMinimise);
}

Frm4::~Frm4()
{
    wipe(NoteSnapshot.text);
}

void Frm4::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("Frm4Menu"));
    mnu1a = m_menuBar->addAction(QStringLiteral("Установить новый ключ"));
    mnu1a->setObjectName(QStringLiteral("mnu1a"));
    mnu2a = m_menuBar->addAction(QStringLiteral("Генерировать ключ"));
    mnu2a->setObjectName(QStringLiteral("mnu2a"));
    layout->setMenuBar(m_menuBar);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("Frm4Client"));
    client->setFixedSize(ui::TwipsToPixels(kClientWidth, ui::TwipsPerPixelX(this)),
                         ui::TwipsToPixels(kClientHeight, ui::TwipsPerPixelY(this)));
    layout->addWidget(client);

    P1c = new QLabel(QStringLiteral("Ключ:"), client);
    P1c->setObjectName(QStringLiteral("P1c"));
    P1c->setTextFormat(Qt::PlainText);
    P1c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    P1c->setAttribute(Qt::WA_TranslucentBackground);
    ui::PlaceTwips(P1c, 210, 180, 555, 195);

    P1 = new KeyLineEdit(client);
    P1->setObjectName(QStringLiteral("P1"));
    P1->setMaxLength(std::numeric_limits<int>::max());
    P1->setAccessibleName(QStringLiteral("Ключ:"));
    P1c->setBuddy(P1);
    ui::PlaceTwips(P1, 840, 90, 3255, 285);
    // The selection stays visible in the window's inactive state too.
    QPalette keyPalette = P1->palette();
    keyPalette.setColor(QPalette::Inactive, QPalette::Highlight, keyPalette.color(QPalette::Active, QPalette::Highlight));
    keyPalette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                        keyPalette.color(QPalette::Active, QPalette::HighlightedText));
    P1->setPalette(keyPalette);

    K1 = button(QStringLiteral("Зашифровать"), "K1", client);
    colourButton(K1, QColor(255, 192, 192));
    ui::PlaceTwips(K1, 120, 510, 1695, 345);
    K2 = button(QStringLiteral("Расшифровать"), "K2", client);
    colourButton(K2, QColor(192, 255, 192));
    ui::PlaceTwips(K2, 2430, 510, 1695, 345);

    F1 = new QCheckBox(QStringLiteral("Шифровать/ расшифровывать"), client);
    F1->setObjectName(QStringLiteral("F1"));
    F1->setChecked(true);
    ui::PlaceTwips(F1, 120, 930, 3855, 225);
    F2 = new QCheckBox(QStringLiteral("Оборачивать тегами/ снимать обертку"), client);
    F2->setObjectName(QStringLiteral("F2"));
    F2->setChecked(true);
    ui::PlaceTwips(F2, 120, 1170, 3855, 225);

    Line1 = new ui::SeparatorLine(QStringLiteral("Line1"), client);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    ui::PlaceTwips(Line1, 90, 1575, 4060, 30);

    K3 = button(QStringLiteral("Запомнить текст заметки"), "K3", client);
    ui::PlaceTwips(K3, 120, 1800, 2805, 345);
    K4 = button(QStringLiteral("Восстановить текст заметки"), "K4", client);
    ui::PlaceTwips(K4, 1350, 2250, 2805, 345);

    P2 = new QPlainTextEdit(client);
    P2->setObjectName(QStringLiteral("P2"));
    P2->setAccessibleName(QStringLiteral("Пояснение"));
    P2->setReadOnly(true);
    P2->setFocusPolicy(Qt::NoFocus);
    // The window was laid out for a smaller font than the desktop's: a thin margin keeps the whole
    // explanation in view, and a scroll bar appears only where it still does not fit.
    P2->document()->setDocumentMargin(1);
    P2->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette notePalette = P2->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        notePalette.setColor(group, QPalette::Base, notePalette.color(group, QPalette::Window));
        notePalette.setColor(group, QPalette::Text, notePalette.color(group, QPalette::ButtonText));
    }
    P2->setPalette(notePalette);
    ui::PlaceTwips(P2, 90, 2670, 4065, 1185);

    connect(P1, &QLineEdit::textChanged, this, [this] { P1_Change(); });
    // Return and the keypad's Enter both.
    connect(P1, &QLineEdit::returnPressed, this, [this] { mnu1a_Click(); });
    connect(K1, &QPushButton::clicked, this, [this] { K1_Click(); });
    connect(K2, &QPushButton::clicked, this, [this] { K2_Click(); });
    connect(K3, &QPushButton::clicked, this, [this] { takeNoteSnapshot(); });
    connect(K4, &QPushButton::clicked, this, [this] { RestoreNoteSnapshot(); });
    connect(mnu1a, &QAction::triggered, this, [this] { mnu1a_Click(); });
    connect(mnu2a, &QAction::triggered, this, [this] { mnu2a_Click(); });

    setTabOrder(P1, K1);
    setTabOrder(K1, K2);
    setTabOrder(K2, F1);
    setTabOrder(F1, F2);
    setTabOrder(F2, K3);
    setTabOrder(K3, K4);
}

Frm4* Frm4::showEncryptionWindow(CryptState& keys, IMessages& messages, QWidget* noteBox, QWidget* owner)
{
    QPointer<Frm4>& window = sharedWindow();
    if (window && window->isLoaded() && !window->isUnloading()) {
        window->show();
        ui::FocusForm(window);
        return window;
    }
    window = new Frm4(keys, messages, noteBox, owner); // unloading deletes it
    window->load();
    window->show();
    return window;
}

void Frm4::formLoad()
{
    applyMainBackColor({F1, F2});
    takeNoteSnapshot();
    LastKeyLength = kFirstKeyLength;
    P1->setText(m_keys.sDefaultKey());
    ShowCurrentKey();
    placeOverPreviousForm();
    P2->setPlainText(QStringLiteral("Пояснение: Расшифровке подвергается текст текущей заметки. Если текст в заметке "
                                    "выделен- то обработан будет только выделенный текст.\n"
                                    "Если нет выделенного текста заметки,- обрабтке подвергнется весь текст "
                                    "заметки."));
}

void Frm4::formUnload()
{
    wipe(NoteSnapshot.text);
    NoteSnapshot = {};
}

void Frm4::LockElements(bool bLock)
{
    setWindowTitle(bLock ? kCaptionWorking : kCaption);
    P1->setReadOnly(bLock);
    for (QPushButton* b : {K1, K2, K3, K4})
        b->setEnabled(!bLock);
}

void Frm4::ShowCurrentKey()
{
    P1->setText(m_keys.keyInForce());
    P1->setCursorPosition(int(P1->text().size()));
}

QColor Frm4::normalKeyBoxColour() const
{
    return QApplication::palette(P1).color(QPalette::Active, QPalette::Base);
}

void Frm4::setKeyBoxColour(const QColor& colour)
{
    QPalette p = P1->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::Base, colour);
    P1->setPalette(p);
}

void Frm4::P1_Change()
{
    // Compared with the key in force, not sCurrentKey alone: with sCurrentKey empty the box shows
    // the default key, which is the key in use.
    setKeyBoxColour(ShowsKeyInForce(P1->text(), m_keys) ? normalKeyBoxColour()
                                                        : kKeyNotSet);
}

void Frm4::mnu1a_Click()
{
    m_keys.setCurrentKey(P1->text());
    ShowCurrentKey();
    setKeyBoxColour(normalKeyBoxColour());
}

void Frm4::mnu2a_Click()
{
    if (std::optional<QString> key = AskAndGenerateKey(m_messages, LastKeyLength)) {
        P1->setText(*key);
        wipe(*key);
    }
}

void Frm4::K1_Click()
{
    if (F1->isChecked()) {
        m_commands.EncryptNoteSelection(true, F2->isChecked());
    } else if (F2->isChecked()) {
        if (m_note.noteSelection().length == 0)
            m_note.selectAllText();
        tools::WrapSelectionInTag(&m_note, kCriptTag, m_messages);
    }
}

void Frm4::K2_Click()
{
    if (F1->isChecked()) {
        m_commands.DecryptNoteSelection(true);
    } else if (F2->isChecked()) {
        if (m_note.noteSelection().length == 0)
            m_note.selectAllText();
        tools::UnwrapSelectionTag(&m_note, kCriptTag, m_messages);
    }
}

void Frm4::takeNoteSnapshot()
{
    wipe(NoteSnapshot.text);
    NoteSnapshot = m_note.noteSelection();
}

void Frm4::RestoreNoteSnapshot()
{
    m_note.setLargeText(NoteSnapshot.text);
    m_note.selectRange(NoteSnapshot.start, NoteSnapshot.length);
    m_note.focus();
}

} // namespace qvl::crypto
