// The file services: text files read line by line and written with CR LF,
// files of fixed-size records, delete and rename. Every failure ends the
// process through RunError, naming the procedure that called the service:
// missing file 2, missing folder (a file named as one) 3, too many open files
// 4, full disk 101, any other refusal 5. A file object used while closed
// fails with 103, a text file read while written with 104, written while read
// with 105.
#pragma once

#include <cstddef>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

using Place = std::source_location;

// Longest line a text read returns; the rest of a longer line is skipped.
constexpr std::size_t kMaxLine = 255;
// A Ctrl+Z character ends a text file.
constexpr char kTextEnd = 26;

// A text file open for reading or for writing; closed (without report, and
// without writing what is still buffered) when it goes out of scope while
// still open.
class TextFile {
  public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    // Opens an existing file for reading; a missing one fails with 2.
    void OpenRead(const char* name, const Place& where = Place::current());
    // Creates the file for writing, emptying an existing one.
    void Create(const char* name, const Place& where = Place::current());
    // The next line, at most kMaxLine characters. A line ends at CR, CR LF or
    // LF; at the end of the text (or at Ctrl+Z) an empty line comes back.
    std::string ReadLine(const Place& where = Place::current());
    // True at the end of the file or at a Ctrl+Z.
    bool Eof(const Place& where = Place::current());
    // Writes `line` and CR LF.
    void WriteLine(std::string_view line, const Place& where = Place::current());
    // Writes what is buffered and waits until it is on the disk.
    void Flush(const Place& where = Place::current());
    // Writes what is buffered and closes the file.
    void Close(const Place& where = Place::current());
    bool IsOpen() const { return fd_ >= 0; }

  private:
    bool FillBuffer(const Place& where);
    int fd_ = -1;
    bool writing_ = false;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    bool ended_ = false;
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
    // with 2, a read-only one (no write permission bit, whoever runs us) with 5.
    void OpenExisting(const char* name, std::size_t recordSize,
                      const Place& where = Place::current());
    // Creates the file, emptying an existing one.
    void Create(const char* name, std::size_t recordSize, const Place& where = Place::current());
    // Moves to record `record` (0-based); past the end is allowed, a negative
    // record fails with 5.
    void Seek(long record, const Place& where = Place::current());
    // Reads one whole record into `record`; less than a whole one fails with 100.
    void Read(void* record, const Place& where = Place::current());
    // Writes one record; less than a whole one fails with 101.
    void Write(const void* record, const Place& where = Place::current());
    // Waits until everything written is on the disk.
    void Flush(const Place& where = Place::current());
    void Close(const Place& where = Place::current());
    bool IsOpen() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
    std::size_t size_ = 1;
    // Created or written since it was opened: its close changes the disk.
    bool written_ = false;
};

// Deletes a file.
void EraseFile(const char* name, const Place& where = Place::current());
// Renames a file; fails with 5 when `to` already exists.
void RenameFile(const char* from, const char* to, const Place& where = Place::current());
// Renames `from` over `to` in one step (an existing `to` is replaced, never
// missing in between) and makes the rename durable.
void ReplaceFile(const char* from, const char* to, const Place& where = Place::current());
