#pragma once

#include "crypto/cryptports.h"
#include "crypto/randomsource.h"

#include <QString>

#include <functional>

// The cript block commands: the cipher applied to the note's selection or whole text, and every
// <cript> block of the note decrypted at once. Each call uses its own cipher instance under the
// key in force, locks the encryption window while it works and never saves the note.
namespace qvl::crypto {

class CryptState;

// RememberMyCommand: true when the recorder took the command instead of letting it run.
using RecorderOffer = std::function<bool(const QString& handlerName)>;

inline const QString kCriptTag = QStringLiteral("cript");

class CriptCommands
{
public:
    CriptCommands(CryptState& keys, INoteBox& note, IMessages& messages, IEncryptionWindow& window,
                  IRandomSource& random = systemRandom());

    // The selection, or the whole note when nothing is selected and wholeIfNone. False only when
    // nothing was selected and not wholeIfNone. A text or key the cipher's code page cannot carry
    // (refused with a message) or a failure of the cipher (shown by it) leaves the note as it was;
    // the command still ran, so it gives True.
    bool EncryptNoteSelection(bool wholeIfNone, bool wrap);
    // Outer cript tags are stripped first. The note changes only when the key check passes;
    // otherwise a message says that nothing was decrypted. False only when nothing was selected
    // and not wholeIfNone.
    bool DecryptNoteSelection(bool wholeIfNone);
    // Every closed block of the whole note, by position; a block that does not decrypt under the
    // key in force stays as it was. False for an empty note or one without an opening tag.
    bool DecryptAllCriptBlocks(bool quiet);

    // Main-menu handlers; each offers itself to the recorder first.
    void mnu6gd_Click(const RecorderOffer& rememberMyCommand);
    void mnu6ge_Click(const RecorderOffer& rememberMyCommand);

private:
    void writeBack(const NoteSelection& selection, const QString& text);

    CryptState& keys_;
    INoteBox& note_;
    IMessages& messages_;
    IEncryptionWindow& window_;
    IRandomSource& random_;
};

// Cipher text as it comes back from a text box: a lone LF or CR and the editor's paragraph
// separator become CR LF again, the line break the radix-64 form was written with.
QString CipherTextLineBreaks(const QString& text);

} // namespace qvl::crypto
