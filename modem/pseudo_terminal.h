// The emulator's end of its pseudo-terminal, and what the computer does at
// the other end: it opening and closing the port (DTR), noticed the moment it
// happens, and the speed and character format it set there.
#pragma once

#include <string>

namespace modem {

class PseudoTerminal {
public:
    // A new pseudo-terminal; Valid() is false, with errno saying why, when there is none.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool Valid() const { return master_ >= 0 && watch_ >= 0; }
    // The device the computer opens.
    const std::string& SlaveName() const { return slave_; }
    // Bytes to the computer (non-blocking); readable when the computer wrote or closed the port.
    int Master() const { return master_; }
    // Everything the computer wrote that has not been read yet.
    std::string Read();
    // Readable when somebody opened or closed the computer's side since the last TakeChanges.
    int Watch() const { return watch_; }

    // What was done to the computer's side since the last call, from the notices waiting on Watch().
    struct Changes {
        bool closed = false;  // its last holder closed it: DTR dropped
        bool opened = false;  // it was opened after that close, or after the close the caller knew of
        int opens = 0;        // opens noticed (two in a row make one notice)
    };
    // was_open: whether the caller last knew the port open. The notices tell
    // of a close and a new open that both came between two looks, which the
    // port's state at either look cannot, and they are the ones to trust
    // while a close or an open is under way: the kernel gives notice of a
    // close before the master hangs up, and of an open after it stops; a
    // program's bytes come after the notice of its open.
    Changes TakeChanges(bool was_open);
    // Whether nobody has the computer's side open now, after somebody had.
    bool Closed() const;
    // Seconds one character takes at the speed, data bits, parity and stop
    // bits set on the computer's side; 0 when the speed is none the table knows (or B0).
    double CharacterTime() const;
    // Throws away what arrived for the computer but was left unread, so that
    // it does not greet the next program to open the port. True when a
    // program has opened the port meanwhile, and has it open.
    bool DiscardUnread();

private:
    int master_ = -1;
    int watch_ = -1;
    std::string slave_;
};

}  // namespace modem
