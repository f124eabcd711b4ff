#pragma once

#include "crypto/criptcommands.h"
#include "crypto/cryptports.h"
#include "crypto/windows/noteboxport.h"
#include "ui/form.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace qvl::crypto {

class CryptState;

// "Шифрование": shows and sets the key in force, generates keys, encrypts and decrypts the note's
// selection or whole text (or only wraps and unwraps cript tags), and remembers the note to put it
// back. One instance, modeless, owned by the main window; it works on the main window's note box.
class Frm4 : public ui::QvlForm
{
    Q_OBJECT
public:
    // noteBox: the main window's P4; owner: the main window.
    Frm4(CryptState& keys, IMessages& messages, QWidget* noteBox, QWidget* owner = nullptr);
    ~Frm4() override;

    // While a command works: the caption says so, the key box is read-only, the four buttons off.
    void LockElements(bool bLock);

    // mnu6ga_Click: the one window, loaded and shown the first time, brought forward afterwards.
    static Frm4* showEncryptionWindow(CryptState& keys, IMessages& messages, QWidget* noteBox, QWidget* owner);

protected:
    void formLoad() override;
    void formUnload() override;

private:
    void buildControls();
    void ShowCurrentKey();
    void RestoreNoteSnapshot();
    void takeNoteSnapshot();
    // The system's window background of a text box.
    QColor normalKeyBoxColour() const;
    void setKeyBoxColour(const QColor& colour);

    void P1_Change();
    void K1_Click();
    void K2_Click();
    void mnu1a_Click();
    void mnu2a_Click();

    CryptState& m_keys;
    IMessages& m_messages;
    NoteBoxPort m_note;
    LoadedEncryptionWindow m_self;
    CriptCommands m_commands;

    NoteSelection NoteSnapshot;
    int LastKeyLength = 0;

    QMenuBar* m_menuBar = nullptr;
    QAction* mnu1a = nullptr;
    QAction* mnu2a = nullptr;
    QLabel* P1c = nullptr;
    QLineEdit* P1 = nullptr;
    QPushButton* K1 = nullptr;
    QPushButton* K2 = nullptr;
    QCheckBox* F1 = nullptr;
    QCheckBox* F2 = nullptr;
    QFrame* Line1 = nullptr;
    QPushButton* K3 = nullptr;
    QPushButton* K4 = nullptr;
    QPlainTextEdit* P2 = nullptr;
};

} // namespace qvl::crypto
