#include "shell/windows/Frm1.h"

#include "shell/appcontext.h"
#include "shell/windows/menutree.h"
#include "shell/util/noteedit.h"
#include "shell/util/textbox.h"
#include "store/notestore.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace qvl::shell {


Frm1::Frm1(AppContext& app, QWidget* parent) : QvlMainForm(parent), m_app(app)
{
    setObjectName(QStringLiteral("Frm1"));
    buildControls();
    buildMenus();
}

Frm1::~Frm1() = default;

void Frm1::buildControls()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);

    P1c = new QLabel(QStringLiteral("Группа:"), central);
    P1c->setObjectName(QStringLiteral("P1c"));
    P1c->setToolTip(QStringLiteral("Для подсказки- кликните мышкой"));
    P1 = new QComboBox(central);
    P1->setObjectName(QStringLiteral("P1"));
    P1->setEditable(true);
    P1->setInsertPolicy(QComboBox::NoInsert);
    shellutil::PrepareLineBox(P1);
    P1c->setBuddy(P1);

    P2c = new QLabel(QStringLiteral("Фильтр (для заголовка и текста):"), central);
    P2c->setObjectName(QStringLiteral("P2c"));
    P2c->setToolTip(QStringLiteral("Для подсказки- кликните мышкой"));
    P2 = new QLineEdit(central);
    P2->setObjectName(QStringLiteral("P2"));
    shellutil::PrepareLineBox(P2);
    P2->setToolTip(QStringLiteral("\"*\" - любое количество символов, \"?\" - один символ, \"!\" в начале - отрицание"));
    P2c->setBuddy(P2);

    K1 = new QPushButton(QStringLiteral("Найти"), central);
    K1->setObjectName(QStringLiteral("K1"));
    K2 = new QPushButton(QStringLiteral("Сохранить"), central);
    K2->setObjectName(QStringLiteral("K2"));
    K3 = new QPushButton(QStringLiteral("Моя команда"), central);
    K3->setObjectName(QStringLiteral("K3"));
    K3->setToolTip(QStringLiteral("Интеллектуальная кнопка. Для вывода справки- выполнить с нажатой Ctrl"));
    K3->hide();

    F2 = new QCheckBox(QStringLiteral("Только чтение"), central);
    F2->setObjectName(QStringLiteral("F2"));
    F2->setToolTip(QStringLiteral("Режим: Только для чтения"));
    F4 = new QCheckBox(QStringLiteral("Поверх всех"), central);
    F4->setObjectName(QStringLiteral("F4"));
    F4->setToolTip(QStringLiteral("Поверх всех окон"));

    L1c = new QLabel(QStringLiteral("Заметки:"), central);
    L1c->setObjectName(QStringLiteral("L1c"));
    L1 = new QListWidget(central);
    L1->setObjectName(QStringLiteral("L1"));
    L1->setUniformItemSizes(true);
    L1c->setBuddy(L1);

    P3c = new QLabel(QStringLiteral("Заголовок:"), central);
    P3c->setObjectName(QStringLiteral("P3c"));
    P3 = new QLineEdit(central);
    P3->setObjectName(QStringLiteral("P3"));
    shellutil::PrepareLineBox(P3);
    P3c->setBuddy(P3);

    P4c = new QLabel(QStringLiteral("Текст:"), central);
    P4c->setObjectName(QStringLiteral("P4c"));
    P4 = new shellutil::NoteEdit(central);
    P4->setObjectName(QStringLiteral("P4"));
    P4c->setBuddy(P4);

    Ver01 = new QLineEdit(central);
    Ver01->setObjectName(QStringLiteral("Ver01"));
    Ver01->setFrame(false);
    Ver01->setAlignment(Qt::AlignRight);
    Ver01->setReadOnly(true);
    Ver01->setAccessibleName(QStringLiteral("Строка состояния"));

    for (QLabel* label : {P1c, P2c, L1c, P3c, P4c})
        label->setTextFormat(Qt::PlainText);

    Tim1 = new QTimer(this);
    Tim1->setObjectName(QStringLiteral("Tim1"));
    Tim1->setSingleShot(true);
    Tim1->setInterval(150);

    auto* top = new QGridLayout;
    top->addWidget(P1c, 0, 0);
    top->addWidget(P2c, 0, 1);
    top->addWidget(P1, 1, 0);
    top->addWidget(P2, 1, 1);
    top->addWidget(K1, 1, 2);
    top->setColumnStretch(0, 1);
    top->setColumnStretch(1, 2);

    auto* flags = new QHBoxLayout;
    flags->addWidget(L1c);
    flags->addStretch();
    flags->addWidget(F2);
    flags->addWidget(F4);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(K3);
    buttons->addStretch();
    buttons->addWidget(K2);

    auto* root = new QVBoxLayout(central);
    root->addLayout(top);
    root->addLayout(flags);
    root->addWidget(L1, 2);
    root->addWidget(P3c);
    root->addWidget(P3);
    root->addWidget(P4c);
    root->addWidget(P4, 3);
    root->addLayout(buttons);
    root->addWidget(Ver01);
}

void Frm1::buildMenus()
{
    QHash<QString, QMenu*> menus;
    const auto& tree = mainMenuTree();
    // An item is a submenu when some item names it as parent.
    QSet<QString> parents;
    for (const auto& def : tree)
        parents.insert(QString::fromLatin1(def.parent));

    for (const auto& def : tree) {
        const QString name = QString::fromLatin1(def.name);
        const QString parentName = QString::fromLatin1(def.parent);
        QAction* action = nullptr;
        if (parents.contains(name)) {
            QMenu* menu = parentName.isEmpty() ? menuBar()->addMenu(def.caption) : menus[parentName]->addMenu(def.caption);
            menu->setObjectName(name);
            menus.insert(name, menu);
            action = menu->menuAction();
        } else if (def.caption == QLatin1String("-")) {
            action = menus[parentName]->addSeparator();
        } else {
            action = menus[parentName]->addAction(def.caption);
            if (*def.shortcut)
                action->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut)));
        }
        action->setObjectName(name);
        if (def.hidden)
            action->setVisible(false);
        if (def.label)
            action->setEnabled(false);
        m_menu.insert(name, action);
    }

    wireMenuHandlers();
}

void Frm1::formLoad()
{
    shellutil::SetTextMargins(P4, 3, 3);
    Ver01->setText(m_app.shell().sVersionText);
    setWindowTitle(m_app.shell().sDefaultCaption);
}

void Frm1::SetDatabaseMenusEnabled(bool enabled)
{
    const QString title = m_app.store().state().descriptionParts.value(3);
    QString caption = enabled && !title.isEmpty() ? title : m_app.shell().sDefaultCaption;
    // "[*]" is Qt's modified-mark placeholder; doubling keeps a user's "[*]" visible.
    caption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(caption);

    // A command that is not part of the program yet stays disabled whatever the state.
    const auto enable = [this](const char* name, bool on) {
        const QString item = QString::fromLatin1(name);
        m_menu.value(item)->setEnabled(on && isCommandBuilt(item));
    };
    for (const char* name : {"mnu1d", "mnu1j", "mnu2a", "mnu2b", "mnu2c", "mnu2d", "mnu2f", "mnu2g"})
        enable(name, enabled);
    const bool fontMenus = enabled && m_app.settingValue(7) == QLatin1String("True") &&
                           m_app.settingValue(0) == QLatin1String("True");
    enable("mnu3c", fontMenus);
    enable("mnu3d", fontMenus);
    for (const char* name : {"mnu6a", "mnu6b", "mnu6g"})
        enable(name, enabled);
}

void Frm1::SetExtendedMenusVisible(bool visible)
{
    for (const char* name : {"mnu1dEmpt2", "mnu1dc", "mnu1dd", "mnu1dEmpt3", "mnu1de", "mnu1df", "mnu2dEmpt1",
                             "mnu2db", "mnu2dc", "mnu6a", "mnu6b", "mnu6g", "mnu6e", "mnu6Empt1"})
        m_menu.value(QString::fromLatin1(name))->setVisible(visible);
}

void Frm1::SetEditControlsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{P1, P2, P3, P4, Ver01, K1, K2, K3, L1, F2, F4})
        w->setEnabled(enabled);
    P2->setReadOnly(!enabled);
    P3->setReadOnly(!enabled);
    P4->setReadOnly(!enabled);
    Ver01->setReadOnly(true);
    for (QWidget* box : std::initializer_list<QWidget*>{P1, P2, P3, P4})
        shellutil::SetDataChanged(box, false);
    if (enabled && P1->isVisible())
        P1->setFocus();
}

bool Frm1::alwaysOnTop() const { return F4->isChecked(); }

bool Frm1::hasUnsavedChanges() const
{
    const auto& note = m_app.shell().sCurrentNote;
    return !F2->isChecked() && (shellutil::DataChanged(P3) || shellutil::DataChanged(P4)) && (P3->text() != note[3] || noteText() != note[4]);
}

bool Frm1::SaveNoteAndRefreshList()
{
    // Nothing can be saved until notes can be loaded into the editors.
    return false;
}

bool Frm1::formQueryUnload()
{
    if (!m_app.store().state().isConnected || !hasUnsavedChanges())
        return true;
    const auto answer = m_app.messages().message(QStringLiteral("Данные были изменены.\r\nСохраняемся?"),
                                                 QStringLiteral("Зафиксировано изменение"), store::MsgIcon::Question,
                                                 store::MsgButtons::YesNo);
    if (answer != store::MsgResult::Yes || SaveNoteAndRefreshList())
        return true;
    // The one case where closing stops: the save failed and the user keeps the program open.
    const auto closeAnyway = m_app.messages().message(
        QStringLiteral("Изменения не сохранены.\r\nВсё равно закрыть программу?"),
        QStringLiteral("Зафиксировано изменение"), store::MsgIcon::Exclamation, store::MsgButtons::YesNo,
        store::MsgDefault::Second);
    return closeAnyway == store::MsgResult::Yes;
}

void Frm1::formUnload()
{
    Tim1->stop();
    P1->clear();
    P1->setEditText(QString());
    P2->clear();
    P3->clear();
    P4->clear();
    L1->clear();
    m_app.shutdown();
}

// store::IMainWindow

QString Frm1::groupText() const { return P1->currentText(); }
void Frm1::setGroupText(const QString& text) { P1->setEditText(text); }

store::TextSelection Frm1::groupSelection() const
{
    const QLineEdit* edit = P1->lineEdit();
    if (edit->hasSelectedText())
        return {edit->selectedText(), edit->selectionStart(), int(edit->selectedText().size())};
    return {QString(), edit->cursorPosition(), 0};
}

void Frm1::setGroupSelection(int start, int length) { P1->lineEdit()->setSelection(start, length); }

void Frm1::setGroupItems(const QStringList& groups)
{
    const QSignalBlocker block(P1);
    const QString text = P1->currentText();
    P1->clear();
    P1->addItems(groups);
    P1->setEditText(text);
}

void Frm1::setGroupChanged(bool changed) { shellutil::SetDataChanged(P1, changed); }
QString Frm1::filterText() const { return P2->text(); }
void Frm1::clearList() { L1->clear(); }

void Frm1::setListItems(const QStringList& titles)
{
    L1->setUpdatesEnabled(false);
    L1->clear();
    L1->addItems(titles);
    L1->setUpdatesEnabled(true);
}

int Frm1::listSelectedRow() const
{
    const auto rows = L1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString Frm1::titleText() const { return P3->text(); }
void Frm1::setTitleText(const QString& text) { P3->setText(text); }
QString Frm1::noteText() const { return shellutil::GetText(P4); }
void Frm1::setNoteText(const QString& text) { shellutil::SetLargeText(P4, text); }
void Frm1::setEditorsChanged(bool changed)
{
    shellutil::SetDataChanged(P3, changed);
    shellutil::SetDataChanged(P4, changed);
}
QString Frm1::currentNoteId() const { return m_app.shell().sCurrentNote[0]; }
void Frm1::setCurrentNoteId(const QString& id) { m_app.shell().sCurrentNote[0] = id; }
void Frm1::repaint() { QvlMainForm::repaint(); }
void Frm1::updateStatusLine() { Ver01->setText(m_app.shell().sVersionText); }
void Frm1::resetRecentRandomPicks() {}

} // namespace qvl::shell
