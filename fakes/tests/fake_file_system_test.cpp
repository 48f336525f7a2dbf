// The fake file system must behave as Windows does where the program's decisions depend on it.

#include "fakes/fake_file_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A refused listing and a listing without matches both come back as an empty vector, so an
// emptiness check cannot tell them apart.
std::vector<std::string> Names(fakes::FakeFileSystem& fs, const char* search) {
  std::vector<platform::ListedEntry> entries;
  std::vector<std::string> names;
  if (fs.ListFolder(search, 512, entries))
    for (const auto& entry : entries)
      names.push_back(entry.name);
  return names;
}

TEST(FakeFileSystemTest, ListsLikeWindows) {
  fakes::FakeFileSystem fs;
  fs.AddFile("C:\\data\\b.doc");
  fs.AddFile("C:\\data\\A.DOC");
  fs.AddFile("C:\\data\\c.txt");
  fs.AddFolder("C:\\data\\old");
  fs.AddFile("C:\\data\\\x95\x5C.txt");  // a name whose trail byte is a backslash
  EXPECT_EQ(Names(fs, "C:\\data\\*.doc"), (std::vector<std::string>{"A.DOC", "b.doc"}));
  // b.doc was added before A.DOC, yet names compare case-folded, so A.DOC leads; the lead byte
  // 0x95 is above the ASCII letters and puts the double-byte name last.
  EXPECT_EQ(Names(fs, "C:\\data\\*.*"), (std::vector<std::string>{".", "..", "A.DOC", "b.doc",
                                                                  "c.txt", "old", "\x95\x5C.txt"}));
  // One ? stands for one character, and 0x95 0x5C is one character of two bytes, so it matches
  // just as c does.
  EXPECT_EQ(Names(fs, "C:\\data\\?.txt"), (std::vector<std::string>{"c.txt", "\x95\x5C.txt"}));
  EXPECT_TRUE(Names(fs, "C:\\missing\\*.*").empty());
  EXPECT_TRUE(Names(fs, "C:\\data\\*.xls").empty());
}

TEST(FakeFileSystemTest, FoldersFilesAndLocks) {
  fakes::FakeFileSystem fs;
  EXPECT_FALSE(fs.CreateFolder("C:\\a\\b"));  // parent missing
  EXPECT_TRUE(fs.CreateFolder("C:\\a"));
  EXPECT_FALSE(fs.CreateFolder("C:\\A"));  // exists, in another case
  EXPECT_TRUE(fs.CreateFolder("C:\\a\\b"));
  // The fake starts with C: alone, and creating a folder does not add a drive.
  EXPECT_FALSE(fs.CreateFolder("D:"));
  EXPECT_NE(fs.GetAttributes("C:\\a\\b\\") & platform::kAttributeDirectory, 0u);

  fs.AddFile("C:\\a\\f.txt", "x");
  EXPECT_TRUE(fs.CanOpenForReading("C:\\A\\F.TXT"));
  fs.Lock("C:\\a\\f.txt");
  EXPECT_FALSE(fs.CanOpenForReading("C:\\a\\f.txt"));

  EXPECT_TRUE(fs.ReplaceFile("C:\\a\\r.rst", "abc", 3));
  EXPECT_EQ(fs.Contents("C:\\a\\r.rst"), "abc");
  fs.SetAttributes("C:\\a\\r.rst", platform::kAttributeReadOnly);
  EXPECT_FALSE(fs.ReplaceFile("C:\\a\\r.rst", "d", 1));
  EXPECT_EQ(fs.Contents("C:\\a\\r.rst"), "abc");
  EXPECT_FALSE(fs.ReplaceFile("C:\\none\\r.rst", "d", 1));
  fs.FailWritesEndingIn(".kvl");
  // C:\a exists and j.kvl is new, so the suffix alone makes this write fail.
  EXPECT_FALSE(fs.ReplaceFile("C:\\a\\j.kvl", "d", 1));
  EXPECT_FALSE(fs.Exists("C:\\a\\j.kvl"));
}

TEST(FakeFileSystemTest, TrailByteBackslashIsNoSeparator) {
  fakes::FakeFileSystem fs;
  fs.AddFolder("C:\\\x83\x5C");  // "ソ", whose second byte is 0x5C
  EXPECT_TRUE(fs.IsFolder("C:\\\x83\x5C"));
  // A split at the 0x5C byte would have left a folder named by the lone lead byte 0x83.
  EXPECT_FALSE(fs.Exists("C:\\\x83"));
  EXPECT_TRUE(fs.ReplaceFile("C:\\\x83\x5C\\f.ini", "x", 1));
  EXPECT_EQ(fs.Contents("C:\\\x83\x5C\\f.ini"), "x");
  // work is there from the constructor, and a drive's root lists no . or .. entries.
  EXPECT_EQ(Names(fs, "C:\\*.*"), (std::vector<std::string>{"work", "\x83\x5C"}));
}

}  // namespace
