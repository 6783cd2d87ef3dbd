// The file services: text files read line by line and written with CR LF,
// files of fixed-size records, a save's rename. Every failure ends the
// process through RunError, naming the procedure's FailurePlace:
// missing file 2, missing folder (a file named as one) 3, too many open files
// 4, full disk 101, any other refusal 5; a data file that is neither a
// regular file nor a folder (a device, a pipe) is refused with 5 at once. A
// file object used while closed
// fails with 103, a text file read while written with 104, written while read
// with 105.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The folder's lock that a save holds (DirectoryLock) comes with these.
#include "platform/save_lock.h"

// Longest line a text read returns; the rest of a longer line is skipped.
constexpr std::size_t kMaxLine = 255;
// A Ctrl+Z character ends a text file.
constexpr char kTextEnd = 26;

// Which file an open file object holds: its device and inode numbers.
struct FileId {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// A text file open for reading or for writing; closed (without report, and
// without writing what is still buffered) when it goes out of scope while
// still open.
class TextFile {
  public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    // Opens an existing file for reading; a missing one fails with 2, one that
    // is not a regular file with 5.
    void OpenRead(const char* name);
    // Creates the file for writing as a new regular file of our own: whatever
    // stands at the name (an old file, a link) is removed first, never written.
    void Create(const char* name);
    // The next line, at most kMaxLine characters. The file is read in large
    // blocks, and a long read lets the backend take in the window's events
    // (BackendWait) every few megabytes. A line ends at CR, CR LF or
    // LF; at the end of the text (or at Ctrl+Z) an empty line comes back.
    std::string ReadLine();
    // True at the end of the file or at a Ctrl+Z.
    bool Eof();
    // Writes `line` and CR LF.
    void WriteLine(std::string_view line);
    // Writes what is buffered and waits until it is on the disk.
    void Flush();
    // Writes what is buffered and closes the file.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The file it holds, for ReplaceWrittenFile; fails with 103 when closed.
    FileId Id() const;

  private:
    bool FillBuffer();
    int fd_ = -1;
    bool writing_ = false;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    bool ended_ = false;
    // Bytes read since the backend last took in the window's events.
    std::size_t readSinceEvents_ = 0;
};

// A file of fixed-size records (1 or 200 bytes), open for reading and writing;
// closed (without report) when it goes out of scope while still open.
class RecordFile {
  public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile();

    // Opens an existing file for reading and writing: a missing file fails
    // with 2, a read-only one (no write permission bit, whoever runs us) or one
    // that is not a regular file with 5.
    void OpenExisting(const char* name, std::size_t recordSize);
    // Creates the file as a new regular file of our own, as TextFile::Create.
    void Create(const char* name, std::size_t recordSize);
    // A save's scratch file `scratch`, made as Create makes it, for
    // ReplaceWrittenFile to put in `target`'s place. Where the folder takes no
    // new file (write permission on the folder refused) the save is made in
    // `target` itself instead, opened for writing and emptied, as long as it
    // is a regular file with a write permission bit (else 5); ReplaceWrittenFile
    // then has nothing to move. Such a save is not in one step: a stop while
    // it writes leaves `target` short.
    void CreateScratch(const char* scratch, const char* target, std::size_t recordSize);
    // Moves to record `record` (0-based); past the end is allowed, a negative
    // record fails with 5.
    void Seek(long record);
    // Reads one whole record into `record`; less than a whole one fails with 100.
    void Read(void* record);
    // Writes one record; less than a whole one fails with 101.
    void Write(const void* record);
    // Waits until everything written is on the disk.
    void Flush();
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // The file it holds, for ReplaceWrittenFile; fails with 103 when closed.
    FileId Id() const;

  private:
    int fd_ = -1;
    std::size_t size_ = 1;
    // Created or written since it was opened: its close changes the disk.
    bool written_ = false;
};

// A save's last step, called with the scratch file `from` still open (so its
// inode stays its own) as `written`: renames `from` over `to` in one step (an
// existing `to` is replaced, never missing in between) and makes the rename
// durable (the folder synced, or, where the folder cannot be opened for that,
// the file under its new name); a read-only `to` (no write permission bit) is not replaced, which
// fails with 5, as deleting it would. It renames only while the name
// `from` still holds `written` and, when `read` is given, `to` still holds
// the file the save was made from (kept open too). After the rename `to` must
// hold `written`; where it holds `written` already (a save written in place)
// nothing is moved. Where copies of the game save without the folder's lock,
// a copy that lost its scratch file to another (taken, or removed), or whose
// table was replaced meanwhile, fails with 5: it never moves another's file,
// and never saves silently from a table that is gone.
void ReplaceWrittenFile(const char* from, FileId written, const char* to, const FileId* read);
