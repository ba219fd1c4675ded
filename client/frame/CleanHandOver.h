#pragma once

class VisitorCleanup;

// The proof that the workstation goes to the next person clean: the visitor's
// display ended, their programs stopped and their home put back since the
// workstation was last handed to anyone, and the charge journal read with no
// close of this workstation left in it. Only the visitor's clean-up makes one,
// and every login is put up in exchange for one (ModeKeeper::offer_login). It
// cannot be copied: one clean-up opens one login.
class CleanHandOver {
public:
    CleanHandOver(CleanHandOver &&) = default;
    CleanHandOver &operator=(CleanHandOver &&) = default;
    CleanHandOver(const CleanHandOver &) = delete;
    CleanHandOver &operator=(const CleanHandOver &) = delete;
    ~CleanHandOver() = default;

private:
    friend class VisitorCleanup;
    CleanHandOver() = default;
};
