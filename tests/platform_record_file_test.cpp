// Tests of the record files: one-byte and 200-byte records, short reads, and
// the codes of failed opens.
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "test_support.h"

using RecordFileTest = HeadlessTest;

TEST_F(RecordFileTest, OneByteRecordsReadAndWrite) {
    WriteFile("settings.dat", std::string("\x02\x07\x09", 3));
    RecordFile file;
    file.OpenExisting("settings.dat", 1);
    uint8_t labyrinth = 0;
    uint8_t speed = 0;
    file.Read(&labyrinth);
    file.Read(&speed);
    file.Close();
    EXPECT_EQ(labyrinth, 2);
    EXPECT_EQ(speed, 7);

    // The closed object is opened again on the same name. Create drops the three old bytes, so the
    // two written here are the whole file.
    file.Create("settings.dat", 1);
    const uint8_t values[] = {1, 9};
    file.Write(&values[0]);
    file.Write(&values[1]);
    file.Close();
    EXPECT_EQ(ReadFile("settings.dat"), std::string("\x01\x09", 2));
}

TEST_F(RecordFileTest, TwoHundredByteRecordsSeekReadAndWrite) {
    std::string bytes(400, '\0');
    // The pattern repeats every 251 bytes, which is not the record size, so the two records
    // differ: record 0 starts with 0 and record 1 with 200. A seek to the wrong record would show.
    for (int i = 0; i < 400; ++i)
        bytes[i] = static_cast<char>(i % 251);
    WriteFile("labirint.dat", bytes);
    RecordFile file;
    file.OpenExisting("labirint.dat", 200);
    std::array<char, 200> record{};
    file.Seek(1);
    file.Read(record.data());
    EXPECT_EQ(std::string(record.data(), 200), bytes.substr(200, 200));
    file.Seek(0);
    file.Read(record.data());
    EXPECT_EQ(std::string(record.data(), 200), bytes.substr(0, 200));

    // Writing past the end grows the file; the gap reads as zeros.
    record.fill('w');
    // Record 3 starts at byte 3 * 200 = 600 of a 400-byte file. The write ends at 800 and leaves
    // bytes 400 to 599 as the gap.
    file.Seek(3);
    file.Write(record.data());
    file.Flush();
    file.Close();
    const std::string after = ReadFile("labirint.dat");
    ASSERT_EQ(after.size(), 800u);
    EXPECT_EQ(after.substr(0, 400), bytes);
    EXPECT_EQ(after.substr(400, 200), std::string(200, '\0'));
    EXPECT_EQ(after.substr(600), std::string(200, 'w'));
}

TEST_F(RecordFileTest, ShortReadsFailWith100) {
    WriteFile("one.dat", "\x01");
    WriteFile("labirint.dat", std::string(300, 'l'));
    struct Case {
        const char* what;
        const char* name;
        std::size_t size;
        long record;
        int reads;
    };
    // In the first case one read succeeds and the second finds nothing. In the third, record 1
    // starts at byte 200 of 300, so only 100 of its 200 bytes exist, and a partial record counts
    // as a failure too.
    const Case cases[] = {
        {"second byte of a one-byte file", "one.dat", 1, 0, 2},
        {"seek past the end", "labirint.dat", 200, 5, 1},
        {"a part of a record", "labirint.dat", 200, 1, 1},
        {"record just past the end", "one.dat", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The count is compared after the failure to show that a file open at that moment is
        // closed on the way out.
        const int before = OpenDescriptors();
        const int status = ExitStatusOf([&] {
            RecordFile file;
            file.OpenExisting(c.name, c.size);
            file.Seek(c.record);
            std::array<char, 200> record{};
            for (int i = 0; i < c.reads; ++i)
                file.Read(record.data());
        });
        EXPECT_EQ(status, 100) << c.what;
        EXPECT_EQ(OpenDescriptors(), before) << c.what;
    }
}

TEST_F(RecordFileTest, OpenFailuresReportTheirCodes) {
    WriteFile("settings.dat", "\x01\x05");
    ASSERT_EQ(chmod("settings.dat", 0444), 0);
    std::filesystem::create_directory("labirint.dat");
    std::filesystem::create_symlink("/dev/zero", "zero.dat");
    ASSERT_EQ(mkfifo("pipe.dat", 0644), 0);
    struct Case {
        const char* what;
        const char* name;
        int status;
    };
    // A missing name gives 2, and a path that runs through a plain file gives 3. Everything that
    // exists but cannot be opened as a writable regular file gives 5, including the device, which
    // could otherwise supply bytes without end.
    const Case cases[] = {
        {"read-only file", "settings.dat", 5},
        {"a link to a device", "zero.dat", 5},
        {"a pipe", "pipe.dat", 5},
        {"missing file", "missing.dat", 2},
        {"folder", "labirint.dat", 5},
        {"file used as a folder", "settings.dat/x", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = OpenDescriptors();
        const int status = ExitStatusOf([&] {
            RecordFile file;
            file.OpenExisting(c.name, 1);
        });
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(OpenDescriptors(), before) << c.what;
    }
    // The refused open must leave the read-only file as it was.
    EXPECT_EQ(ReadFile("settings.dat"), "\x01\x05");
}

TEST_F(RecordFileTest, CreateEmptiesAnExistingFile) {
    WriteFile("settings.dat", "\x01\x05\x07\x08");
    RecordFile file;
    file.Create("settings.dat", 1);
    // One byte written over a four-byte file must leave a one-byte file, with no tail of the old
    // contents.
    const uint8_t value = 2;
    file.Write(&value);
    file.Close();
    EXPECT_EQ(ReadFile("settings.dat"), "\x02");
}
