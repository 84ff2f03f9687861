// The line reader of the project text files: line length limit, line ends,
// the last line, NUL bytes and files kept in memory for a pass.
#include "base/linereader.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/fifoguard.h"
#include "testutil.h"

namespace {

using Strings = std::vector<std::string>;
using LineReaderTest = vxctest::TempDirTest;

// Every line that the reader gives for a file holding `text`.
Strings read_all(const std::string& text) {
  vxctest::write_file("plik.txt", text);
  LineReader reader;
  EXPECT_TRUE(reader.open("plik.txt"));
  Strings lines;
  char buf[LINE_BUF];
  while (reader.read(buf)) lines.emplace_back(buf);
  EXPECT_FALSE(reader.read(buf));  // a failed read stays failed
  return lines;
}

TEST_F(LineReaderTest, LineLengthLimit) {
  const std::string l1023(1023, 'a');
  const std::string l1024(1024, 'b');
  EXPECT_EQ(read_all(l1023 + "\nX=1\n"), (Strings{l1023, "X=1"}));
  EXPECT_EQ(read_all(l1023), Strings{l1023});
  EXPECT_EQ(read_all(l1023 + "\r\nX=1\r\n"), (Strings{l1023, "X=1"}));  // the CR is not counted
  // A longer line ends the reading of the file; the lines after it are lost.
  EXPECT_EQ(read_all("X=1\n" + l1024 + "\nY=2\n"), Strings{"X=1"});
  EXPECT_EQ(read_all("X=1\n" + l1024), Strings{"X=1"});
  EXPECT_EQ(read_all("X=1\n" + l1023 + "\r\r\nY=2\n"), Strings{"X=1"});
}

TEST_F(LineReaderTest, LineEnds) {
  EXPECT_EQ(read_all("X=1\r\nY=2\r\n"), (Strings{"X=1", "Y=2"}));
  EXPECT_EQ(read_all("X=1\nY=2"), (Strings{"X=1", "Y=2"}));  // last line without a line feed
  EXPECT_EQ(read_all("X=1\n\n\nY=2\n"), (Strings{"X=1", "", "", "Y=2"}));
  EXPECT_EQ(read_all("A=1\rB=2\n"), Strings{"A=1\rB=2"});  // only a CR before the LF goes
  EXPECT_EQ(read_all("A=1 \r\n"), Strings{"A=1 "});        // blanks stay
  EXPECT_EQ(read_all("A=1\r"), Strings{"A=1\r"});
  EXPECT_EQ(read_all(""), Strings{});
  EXPECT_EQ(read_all("\n"), Strings{""});
}

TEST_F(LineReaderTest, NulByteEndsTheTextOfItsLine) {
  EXPECT_EQ(read_all("X=12" + std::string(1, '\0') + "34\nY=5\n"), (Strings{"X=12", "Y=5"}));
  // The bytes after the NUL still count against the limit.
  const std::string nul_line = "X=1" + std::string(1, '\0') + std::string(1019, 'c');
  EXPECT_EQ(read_all(nul_line + "\nY=5\n"), (Strings{"X=1", "Y=5"}));
  EXPECT_EQ(read_all(nul_line + "c\nY=5\n"), Strings{});
}

TEST_F(LineReaderTest, LinesAcrossLargeFilesAreReadWhole) {
  // Lines of many lengths, CR LF ends included, so that line ends and CRs
  // fall on every position of the reader's internal blocks.
  std::string text;
  Strings expected;
  for (int i = 0; text.size() < 300000; ++i) {
    std::string l(static_cast<std::size_t>((i * 37) % 1024), static_cast<char>('a' + i % 26));
    expected.push_back(l);
    text += l + (i % 3 ? "\r\n" : "\n");
  }
  EXPECT_EQ(read_all(text), expected);
}

TEST_F(LineReaderTest, MissingFileAndReopening) {
  LineReader reader;
  char buf[LINE_BUF];
  EXPECT_FALSE(reader.open("brak.txt"));
  EXPECT_FALSE(reader.read(buf));
  vxctest::write_file("a.txt", "A=1\nA=2\n");
  vxctest::write_file("b.txt", "B=1\n");
  ASSERT_TRUE(reader.open("a.txt"));
  ASSERT_TRUE(reader.read(buf));
  EXPECT_STREQ(buf, "A=1");
  ASSERT_TRUE(reader.open("b.txt"));  // nothing of a.txt is left over
  ASSERT_TRUE(reader.read(buf));
  EXPECT_STREQ(buf, "B=1");
  EXPECT_FALSE(reader.read(buf));
}

// tell() gives the start of each line, and seek() there reads the same
// lines again, back or forward, within the buffered part of the file or
// beyond it, also after the end of the file was reached.
TEST_F(LineReaderTest, SeekBackToALineStart) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "LINE" + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
  vxctest::write_file("plik.txt", text);
  LineReader reader;
  ASSERT_TRUE(reader.open("plik.txt"));
  std::vector<std::uint64_t> starts;
  char buf[LINE_BUF];
  for (;;) {
    const std::uint64_t at = reader.tell();
    if (!reader.read(buf)) break;
    starts.push_back(at);
  }
  ASSERT_EQ(starts.size(), 20000u);
  EXPECT_EQ(reader.tell(), text.size());
  for (int i : {19999, 0, 17, 12000, 12001, 3}) {
    ASSERT_TRUE(reader.seek(starts[static_cast<std::size_t>(i)]));
    ASSERT_TRUE(reader.read(buf));
    EXPECT_EQ(std::string(buf), "LINE" + std::to_string(i));
    ASSERT_TRUE(reader.read(buf) || i == 19999);
  }
}

// Every line that `reader` gives for `path`, opened for keeping.
Strings read_kept(LineReader& reader, const char* path) {
  Strings lines;
  if (!reader.open(path, true)) return {"(not opened)"};
  char buf[LINE_BUF];
  while (reader.read(buf)) lines.emplace_back(buf);
  return lines;
}

// While keeping is on, a small file opened for keeping reads as it was at
// its first opening; without keeping, without `keep` or after keeping is
// turned on anew, it is read from the disk. Only files shorter than the
// reader's 64 KiB chunk are kept.
TEST_F(LineReaderTest, KeptFilesReadAsAtTheirFirstOpening) {
  LineReader reader;
  static int opened = 0;  // every opening is told, kept or not
  LINE_Obserwator = [](const char*) { ++opened; };

  vxctest::write_file("a.txt", "A=1\r\nB=2");
  EXPECT_EQ(read_kept(reader, "a.txt"), (Strings{"A=1", "B=2"}));
  vxctest::write_file("a.txt", "A=3\n");
  EXPECT_EQ(read_kept(reader, "a.txt"), Strings{"A=3"});  // keeping is off

  LINE_Zachowuj(true);
  EXPECT_EQ(read_kept(reader, "a.txt"), Strings{"A=3"});
  vxctest::write_file("a.txt", "A=4\n");
  EXPECT_EQ(read_kept(reader, "a.txt"), Strings{"A=3"});
  EXPECT_EQ(read_kept(reader, "a.txt"), Strings{"A=3"});
  ASSERT_TRUE(reader.open("a.txt"));  // not for keeping: from the disk
  char buf[LINE_BUF];
  ASSERT_TRUE(reader.read(buf));
  EXPECT_STREQ(buf, "A=4");

  // Both sides of the chunk size: lines of at most 1023 characters.
  std::string small, large;
  for (int i = 0; small.size() + 10 <= 65535; ++i) small += "L" + std::to_string(i) + "\n";
  small.resize(65535, 'z');  // the last line without a line feed
  large = small + "\n";
  ASSERT_EQ(small.size(), 65535u);
  ASSERT_EQ(large.size(), 65536u);
  vxctest::write_file("small.txt", small);
  vxctest::write_file("large.txt", large);
  const Strings small_lines = read_kept(reader, "small.txt");
  const Strings large_lines = read_kept(reader, "large.txt");
  vxctest::write_file("small.txt", "S=1\n");
  vxctest::write_file("large.txt", "L=1\n");
  EXPECT_EQ(read_kept(reader, "small.txt"), small_lines);
  EXPECT_EQ(read_kept(reader, "large.txt"), Strings{"L=1"});

  // A missing file or a folder is not kept as anything.
  EXPECT_EQ(read_kept(reader, "brak.txt"), Strings{"(not opened)"});
  vxctest::write_file("brak.txt", "C=1\n");
  EXPECT_EQ(read_kept(reader, "brak.txt"), Strings{"C=1"});
  std::filesystem::create_directory("folder.txt");
  EXPECT_EQ(read_kept(reader, "folder.txt"), Strings{"(not opened)"});

  // Seeking within a kept file; past its end there is nothing.
  ASSERT_TRUE(reader.open("a.txt", true));
  ASSERT_TRUE(reader.read(buf));
  EXPECT_FALSE(reader.read(buf));
  EXPECT_EQ(reader.tell(), 4u);
  ASSERT_TRUE(reader.seek(0));
  ASSERT_TRUE(reader.read(buf));
  EXPECT_STREQ(buf, "A=3");
  EXPECT_FALSE(reader.seek(5));

  LINE_Zachowuj(true);  // a new pass reads the disk again
  EXPECT_EQ(read_kept(reader, "a.txt"), Strings{"A=4"});
  EXPECT_EQ(read_kept(reader, "small.txt"), Strings{"S=1"});
  EXPECT_EQ(opened, 15);  // all but the folder
  LINE_Obserwator = nullptr;
}

// Only a regular file is a project file: a folder, a FIFO without a writer
// and a device that never ends are refused at once, kept or not, as files
// that cannot be opened. The names of all but the folder are told.
TEST_F(LineReaderTest, WhatIsNoRegularFileCannotBeOpened) {
  namespace fs = std::filesystem;
  fs::create_directory("folder.txt");
  ASSERT_EQ(::mkfifo("fifo.txt", 0600), 0);
  fs::create_symlink("/dev/zero", "zero.txt");
  struct stat zero {};
  ASSERT_EQ(::stat("/dev/zero", &zero), 0);
  ASSERT_TRUE(S_ISCHR(zero.st_mode));
  static std::vector<std::string> told;
  LINE_Obserwator = [](const char* path) { told.emplace_back(path); };
  LINE_Zachowuj(true);
  {
    const vxctest::FifoGuard guard("fifo.txt");
    for (bool keep : {false, true}) {
      for (const char* name : {"folder.txt", "fifo.txt", "zero.txt"}) {
        SCOPED_TRACE(std::string(name) + (keep ? " kept" : ""));
        LineReader reader;
        EXPECT_FALSE(reader.open(name, keep));
        EXPECT_FALSE(reader.is_open());
        char buf[LINE_BUF];
        EXPECT_FALSE(reader.read(buf));
      }
    }
  }
  LINE_Obserwator = nullptr;
  EXPECT_EQ(told, (Strings{"fifo.txt", "zero.txt", "fifo.txt", "zero.txt"}));
  EXPECT_TRUE(fs::is_fifo("fifo.txt"));
  ASSERT_EQ(::stat("/dev/zero", &zero), 0);
  EXPECT_TRUE(S_ISCHR(zero.st_mode));
}

}  // namespace
