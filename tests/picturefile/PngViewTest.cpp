/*
 * Builds PNG files byte by byte, reads them through ReadPngView and compares the four texts, or
 * the message of the exception, with the expected ones. FileOf puts a case's bytes into the test's
 * directory and returns the path; ReasonFor and TextsRead read it through ReadQuietly, which also
 * fails the test when anything reaches the standard error. The later tests feed in what WritePng
 * writes, and check it with ReadPngView and with a separate decoder.
 */
#include "picturefile/PngView.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "renderer/Raster.h"
#include "tests/picturefile/DecodedPng.h"
#include "tests/picturefile/HandMadePng.h"

namespace quendrel {
namespace {

// A directory of its own for each test's files. With QUENDREL_PNG_VIEW_SEEDS set, the small
// files go there instead and stay, as the seeds of the fuzz target that reads views
// (tests/fuzz/png-view-corpus).
class PngViewTest : public testing::Test {
 protected:
  // mkdtemp writes the final name over the six X's in place, hence the mutable string. When it
  // fails, the constructor throws, so the destructor does not run and removes nothing.
  PngViewTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "png-view-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("no temporary directory");
    directory_ = pattern;
  }
  ~PngViewTest() override { std::filesystem::remove_all(directory_); }

  const std::filesystem::path& Directory() const { return directory_; }

  std::string FileOf(const std::string& name, const std::string& bytes) const {
    const std::string path = (directory_ / name).string();
    // The temporary stream is destroyed at the end of the statement, which closes the file, so the
    // caller can read it at once.
    std::ofstream(path, std::ios::binary) << bytes;
    // The cases of megabytes stay out of the seeds. All tests share the one seeds directory, so a
    // name used twice would keep only the later file.
    if (const char* seeds = std::getenv("QUENDREL_PNG_VIEW_SEEDS"); seeds && bytes.size() <= 4096)
      std::ofstream(std::filesystem::path(seeds) / name, std::ios::binary) << bytes;
    return path;
  }

 private:
  std::filesystem::path directory_;
};

// Reads the view and says what the standard error got meanwhile, which must be nothing.
TPngView ReadQuietly(const std::string& path) {
  // GoogleTest allows one capture of the standard error at a time, so both ways out end it with
  // GetCapturedStderr. Without the catch, a refused file would leave it running and the next
  // CaptureStderr would abort.
  testing::internal::CaptureStderr();
  try {
    TPngView view = ReadPngView(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << path;
    return view;
  } catch (...) {
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << path;
    throw;
  }
}

// The reason ReadPngView gives for the file, or "" where it reads a view.
std::string ReasonFor(const std::string& path) {
  try {
    ReadQuietly(path);
    return "";
  } catch (const std::runtime_error& error) {
    const std::string prefix = "cannot read a view from " + path + ": ";
    const std::string message = error.what();
    // rfind from position 0 can match only at the start, so this asks whether the message begins
    // with the prefix. A failed check does not end the function, and for a message shorter than
    // the prefix substr would throw std::out_of_range; the smaller size gives "" instead.
    EXPECT_EQ(message.rfind(prefix, 0), 0u) << message;
    return message.substr(std::min(prefix.size(), message.size()));
  }
}

std::vector<std::string> TextsOf(const TPngView& view) {
  return {view.a, view.b, view.delta, view.separator};
}

// The texts of the view read from the file, or the reason it is refused.
std::vector<std::string> TextsRead(const std::string& path) {
  try {
    return TextsOf(ReadQuietly(path));
  } catch (const std::runtime_error& error) {
    // One text never equals the four of a view, so a file refused by mistake fails the comparison
    // and shows its reason.
    return {error.what()};
  }
}

const std::string View = ViewTexts("-0,75", "-0,1", "0,0002", ",");
const TPngView ViewRead = {"-0,75", "-0,1", "0,0002", ","};

// The 104 bytes that once made the reader allocate 2 GiB and spend seconds: a text chunk that
// declares 0x7FFFFFFF bytes and holds 63.
std::string DeclaringTwoGibibytes(const std::string& key) {
  // The 104 bytes are 8 of the signature, 25 of the IHDR chunk, 8 of this chunk's length and type,
  // and these 63: for the key "Comment" 7 letters, the NUL that ends the keyword, and 55 times
  // 'x'. No CRC follows.
  std::string text = key + '\0';
  text.resize(63, 'x');
  return Png({Header(), ChunkHeader(0x7FFFFFFF, "tEXt") + text});
}

TEST_F(PngViewTest, RefusesEveryDamagedOrHostileFileWithItsReason) {
  // Many cases put their damage before these intact chunks, so a reader that merely skipped the
  // damaged chunk would find a whole view, and ReasonFor would return "".
  const std::string texts = View + Pixels() + End();
  // The empty IEND chunk takes 12 bytes, its length, type and CRC, so good.size() - 12 is both
  // where it starts and how long the file is without it.
  const std::string good = Png({Header(), texts});
  // The signature's 8 bytes and the IHDR chunk's 25 make this 33, the place of whatever chunk a
  // case puts second.
  const std::size_t afterHeader = Png({Header()}).size();
  const std::size_t atPixels = Png({Header(), View}).size();
  const std::string at = " at byte " + std::to_string(afterHeader);
  std::string ihdr12 = Header();
  // Takes 12 of the 13 data bytes behind the length and type and wraps them in a new chunk, so
  // that the size is what gets refused, not a wrong CRC or a cut file.
  ihdr12 = Chunk("IHDR", ihdr12.substr(8, 12));
  const std::string keyA = std::string("Quendrel a") + '\0';
  // The second NUL is compression method 0, and the words stand where the zlib stream belongs.
  // Their first bytes, 'n' and 'o', make 110 × 256 + 111 = 28271, which leaves 30 when divided by
  // 31; a zlib header must leave 0, hence "incorrect header check".
  const std::string damagedStream = keyA + '\0' + "no zlib stream";
  // A zlib stream ends with a checksum of 4 bytes, so the case that cuts 4 bytes off keeps all the
  // compressed data and must still be refused as ending early.
  const std::string stream = Compressed("-0,75");
  // Literals that hold a NUL pass their length, since a std::string made from the pointer alone
  // would stop there, and are split after "\0" so that a following digit does not join the octal
  // escape. The 70,000 Latin-1 bytes are within the bound as stored, but each takes two bytes in
  // UTF-8, and 140,000 is more than 131072. In the last case both the CRC and the stream are
  // wrong, and the CRC must be the one named.
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"empty", "", "it is no PNG"},
      {"plain-text", "not a picture\n", "it is no PNG"},
      {"signature-only", std::string(PngSignature), "it ends after 8 bytes, before its IEND chunk"},
      {"cut-within-the-pixels", good.substr(0, atPixels + 10),
       "it ends within its chunk 'IDAT' at byte " + std::to_string(atPixels)},
      {"cut-within-the-last-crc", good.substr(0, good.size() - 1),
       "it ends within its chunk 'IEND' at byte " + std::to_string(good.size() - 12)},
      {"no-iend", Png({Header(), View, Pixels()}),
       "it ends after " + std::to_string(good.size() - 12) + " bytes, before its IEND chunk"},
      {"ihdr-wrong-crc", Png({WithWrongCrc(Header()), texts}),
       "its chunk 'IHDR' at byte 8 has a wrong CRC"},
      {"text-wrong-crc", Png({Header(), WithWrongCrc(Text("Quendrel a", "-0,75")), texts}),
       "its chunk 'tEXt'" + at + " has a wrong CRC"},
      {"foreign-text-wrong-crc", Png({Header(), WithWrongCrc(Text("Comment", "x")), texts}),
       "its chunk 'tEXt'" + at + " has a wrong CRC"},
      {"text-of-2-gib-cut-short", DeclaringTwoGibibytes("Quendrel a"),
       "it ends within its chunk 'tEXt'" + at},
      {"foreign-text-of-2-gib-cut-short", DeclaringTwoGibibytes("Comment"),
       "it ends within its chunk 'tEXt'" + at},
      {"chunk-beyond-2-gib", Png({Header(), ChunkHeader(0x80000000, "tEXt") + "Quendrel a"}),
       "its chunk 'tEXt'" + at +
           " declares 2147483648 bytes, more than the 2147483647 a chunk may hold"},
      {"chunk-of-4-gib", Png({Header(), ChunkHeader(0xFFFFFFFF, "IDAT")}),
       "its chunk 'IDAT'" + at +
           " declares 4294967295 bytes, more than the 2147483647 a chunk may hold"},
      {"chunk-type-not-letters", Png({Header(), Chunk("tE1t", "x"), texts}),
       "its chunk" + at + " has no type of four letters"},
      {"first-chunk-not-ihdr", Png({View, Header(), Pixels(), End()}),
       "its first chunk is 'tEXt', not IHDR"},
      {"second-ihdr", Png({Header(), Header(), texts}),
       "its chunk 'IHDR'" + at + " is a second IHDR"},
      {"ihdr-12-bytes", Png({ihdr12, texts}), "its IHDR chunk holds 12 bytes, not 13"},
      {"width-0", Png({Header(0, 1), texts}), "its IHDR chunk declares a width of 0 pixels"},
      {"height-2-to-the-31", Png({Header(1, 0x80000000), texts}),
       "its IHDR chunk declares a height of 2147483648 pixels"},
      {"bit-depth-3", Png({Header(1, 1, 3), texts}),
       "its IHDR chunk declares bit depth 3 with colour type 0, which no PNG has"},
      {"palette-of-16-bits", Png({Header(1, 1, 16, 3), texts}),
       "its IHDR chunk declares bit depth 16 with colour type 3, which no PNG has"},
      {"interlace-2", Png({Header(1, 1, 8, 0, 2), texts}),
       "its IHDR chunk declares a compression, filter or interlace method that no PNG has"},
      {"iend-not-empty", Png({Header(), View, Pixels(), Chunk("IEND", "x")}),
       "its IEND chunk is not empty"},
      {"text-without-keyword", Png({Header(), Chunk("tEXt", "no keyword"), texts}),
       "its chunk 'tEXt'" + at + " has no keyword of 1 to 79 bytes"},
      {"text-with-empty-keyword", Png({Header(), Chunk("zTXt", std::string(3, '\0')), texts}),
       "its chunk 'zTXt'" + at + " has no keyword of 1 to 79 bytes"},
      {"keyword-of-80-bytes", Png({Header(), Text(std::string(80, 'k'), ""), texts}),
       "its chunk 'tEXt'" + at + " has no keyword of 1 to 79 bytes"},
      {"no-texts", Png({Header(), Pixels(), End()}),
       "it records no view (it has none of the texts 'Quendrel a', 'Quendrel b', "
       "'Quendrel delta' and 'Quendrel separator')"},
      {"no-text-a",
       Png({Header(), Text("Quendrel b", "2"), Text("Quendrel delta", "3"),
            Text("Quendrel separator", "."), Pixels(), End()}),
       "it has no text 'Quendrel a'"},
      {"no-separator",
       Png({Header(), Text("Quendrel a", "1"), Text("Quendrel b", "2"), Text("Quendrel delta", "3"),
            Pixels(), End()}),
       "it has no text 'Quendrel separator'"},
      {"two-texts-b", Png({Header(), Text("Quendrel b", "0"), texts}),
       "it has two texts 'Quendrel b'"},
      {"b-again-after-the-pixels",
       Png({Header(), View, Pixels(), InternationalText("Quendrel b", "0", true), End()}),
       "it has two texts 'Quendrel b'"},
      {"nul-in-itxt",
       Png({Header(),
            InternationalText("Quendrel delta",
                              std::string("0,0002\0"
                                          "5",
                                          8),
                              false),
            texts}),
       "its text 'Quendrel delta' holds a NUL character"},
      {"nul-in-compressed-itxt",
       Png({Header(),
            InternationalText("Quendrel a",
                              std::string("1\0"
                                          "2",
                                          3),
                              true),
            texts}),
       "its text 'Quendrel a' holds a NUL character"},
      {"nul-in-ztxt",
       Png({Header(),
            CompressedText("Quendrel b", std::string("-0,1\0"
                                                     "x",
                                                     6)),
            texts}),
       "its text 'Quendrel b' holds a NUL character"},
      {"nul-in-text",
       Png({Header(),
            Text("Quendrel a", std::string("1\0"
                                           "2",
                                           3)),
            texts}),
       "its text 'Quendrel a' holds a NUL character"},
      {"itxt-no-utf8",
       Png({Header(), InternationalText("Quendrel separator", "\xB7", false), texts}),
       "its text 'Quendrel separator' is no UTF-8"},
      {"value-of-10-mb", Png({Header(), Text("Quendrel a", std::string(10'000'000, '1')), texts}),
       "its text 'Quendrel a' is longer than 131072 bytes"},
      {"separator-of-10-mb-compressed",
       Png({Header(), InternationalText("Quendrel separator", std::string(10'000'000, ','), true),
            texts}),
       "its text 'Quendrel separator' is longer than 131072 bytes"},
      {"latin-1-beyond-the-bound-in-utf-8",
       Png({Header(), Text("Quendrel a", std::string(70'000, '\xB7')), texts}),
       "its text 'Quendrel a' is longer than 131072 bytes"},
      {"ztxt-no-zlib-stream", Png({Header(), Chunk("zTXt", damagedStream), texts}),
       "its compressed text 'Quendrel a' is damaged (incorrect header check)"},
      {"ztxt-cut-short",
       Png({Header(), Chunk("zTXt", keyA + '\0' + stream.substr(0, stream.size() - 4)), texts}),
       "its compressed text 'Quendrel a' ends early"},
      {"ztxt-with-bytes-after",
       Png({Header(), Chunk("zTXt", keyA + '\0' + stream + "more"), texts}),
       "its compressed text 'Quendrel a' is followed by other bytes"},
      {"ztxt-unknown-method", Png({Header(), Chunk("zTXt", keyA + '\1' + stream), texts}),
       "its text 'Quendrel a' is compressed by an unknown method"},
      {"itxt-unknown-flag",
       Png({Header(), Chunk("iTXt", keyA + '\2' + '\0' + '\0' + '\0' + "1"), texts}),
       "its text 'Quendrel a' is compressed by an unknown method"},
      {"itxt-ends-before-its-value",
       Png({Header(), Chunk("iTXt", keyA + '\0' + '\0' + "de"), texts}),
       "its text 'Quendrel a' ends before its value"},
      {"ztxt-damaged-and-wrong-crc",
       Png({Header(), WithWrongCrc(Chunk("zTXt", damagedStream)), texts}),
       "its chunk 'zTXt'" + at + " has a wrong CRC"},
  };
  for (const auto& [name, bytes, reason] : cases)
    EXPECT_EQ(ReasonFor(FileOf(name, bytes)), reason) << name;
}

TEST_F(PngViewTest, ReadsTheTextsWhereverAndHoweverAPngHoldsThem) {
  std::string manyTexts;
  for (int k = 0; k < 100'000; ++k)
    manyTexts += Text("Comment", "x");
  // 0xB7 becomes two bytes in UTF-8, C2 B7, so half the bound in Latin-1 comes out at exactly the
  // bound: 65,536 bytes give 131,072. longestUtf8 is that expected result.
  const std::string longestLatin1(PngViewTextBytes / 2, '\xB7');
  std::string longestUtf8;
  for (std::size_t k = 0; k < PngViewTextBytes / 2; ++k)
    longestUtf8 += "\u00B7";
  // Under other keywords a text may be large or damaged and the view is still read. Keywords must
  // match exactly: "quendrel a" and "Quendrel a " with a space at its end are other texts. The
  // widest case declares 2147483647 pixels a side yet holds the same Pixels() as the rest, so the
  // pixel data need not fit the header. "1\xB7" and "5" are separate literals because the
  // hexadecimal escape would otherwise take in the 5.
  const struct {
    const char* name;
    std::string bytes;
    TPngView view;
  } cases[] = {
      {"texts-before-the-pixels", Png({Header(), View, Pixels(), End()}), ViewRead},
      {"texts-after-the-pixels", Png({Header(), Pixels(), View, End()}), ViewRead},
      {"every-kind-of-text",
       Png({Header(), CompressedText("Quendrel a", "-0,75"),
            InternationalText("Quendrel b", "-0,1", true), Pixels(),
            InternationalText("Quendrel delta", "0,0002", false), Text("Quendrel separator", ","),
            End()}),
       ViewRead},
      {"100000-texts-before-the-view", Png({Header(), manyTexts, View, Pixels(), End()}), ViewRead},
      {"widest-and-tallest", Png({Header(0x7FFFFFFF, 0x7FFFFFFF, 4, 3), View, Pixels(), End()}),
       ViewRead},
      {"latin-1-separator",
       Png({Header(),
            ViewTexts("1\xB7"
                      "5",
                      "2", "3", "\xB7"),
            Pixels(), End()}),
       {"1\u00B7"
        "5",
        "2", "3", "\u00B7"}},
      {"texts-at-the-bound",
       Png({Header(), ViewTexts(std::string(PngViewTextBytes, '1'), "2", "3", longestLatin1),
            Pixels(), End()}),
       {std::string(PngViewTextBytes, '1'), "2", "3", longestUtf8}},
      {"large-foreign-texts",
       Png({Header(), CompressedText("Comment", std::string(9'000'000, 'x')),
            Text("Description", std::string(9'000'000, 'y')), View, Pixels(), End()}),
       ViewRead},
      {"foreign-text-no-zlib-stream",
       Png({Header(), Chunk("zTXt", std::string("Comment\0\0no zlib stream", 23)), View, Pixels(),
            End()}),
       ViewRead},
      {"keys-of-other-texts",
       Png({Header(), Text("quendrel a", "4"), Text("Quendrel a ", "5"), Text("Quendrel", "6"),
            View, Pixels(), End()}),
       ViewRead},
      {"bytes-after-iend", Png({Header(), View, Pixels(), End()}) + "not read", ViewRead},
  };
  for (const auto& [name, bytes, view] : cases)
    EXPECT_EQ(TextsRead(FileOf(name, bytes)), TextsOf(view)) << name;
}

// On Linux a directory and /proc/self/mem can be opened for reading and fail only at the read, the
// latter because nothing is mapped at address 0. The missing file fails at opening, so both steps
// must pass on the system's reason.
TEST_F(PngViewTest, NamesTheSystemsReasonForAFileThatCannotBeRead) {
  EXPECT_EQ(ReasonFor(Directory().string()), "Is a directory");
  EXPECT_EQ(ReasonFor("/proc/self/mem"), "Input/output error");
  EXPECT_EQ(ReasonFor((Directory() / "none.png").string()), "No such file or directory");
}

// Whatever texts the writer takes, and a side as long as a PNG's may be, read back as written.
TEST_F(PngViewTest, ReadsBackEveryViewTheWriterWrites) {
  // Spaces must survive: those before "2" bring that text to exactly the bound. A width of
  // 1,000,001 is one more than libpng accepts by default, so the case fails wherever that default
  // stays in force.
  const struct {
    const char* name;
    TPngView view;
    int width;
  } cases[] = {
      {"written-view", ViewRead, 3},
      {"written-arabic-separator", {"1\u066B5", "-0\u066B1", "2E-3", "\u066B"}, 2},
      {"written-at-the-bound",
       {std::string(PngViewTextBytes, '1'), std::string(PngViewTextBytes - 1, ' ') + "2", "3", "."},
       1},
      {"written-a-million-and-one-wide", ViewRead, 1'000'001},
  };
  for (const auto& [name, view, width] : cases) {
    const TCountRaster counts(width, 1);
    const std::string png =
        Written([&](std::FILE* file) { WritePng(counts, file, PngViewTexts(view)); });
    EXPECT_EQ(TextsRead(FileOf(name, png)), TextsOf(view)) << name;
  }
}

TEST(PngViewTexts, RefusesATextLongerThanAViewIsReadWith) {
  // The bound itself is allowed, and one byte more throws. A writer laxer than the reader would
  // save files whose view ReadPngView then refuses.
  EXPECT_NO_THROW(PngViewTexts({std::string(PngViewTextBytes, '1'), "2", "3", "."}));
  EXPECT_THROW(PngViewTexts({"1", "2", "3", std::string(PngViewTextBytes + 1, '.')}),
               std::invalid_argument);
}

// The keys are the file's format, as quendrel-render --help names them: renaming them would
// leave every PNG saved before without a view.
TEST(PngViewTexts, WritesTheKeysThatQuendrelRenderNames) {
  const TCountRaster counts(2, 2);
  // Decode gives the keys to compare with literals. Reading back through ReadPngView could not
  // show a renamed key if writer and reader changed together.
  const TDecodedPng png =
      Decode(Written([&](std::FILE* file) { WritePng(counts, file, PngViewTexts(ViewRead)); }));
  std::vector<std::pair<std::string, std::string>> texts;
  for (const TDecodedPng::TText& text : png.texts)
    texts.emplace_back(text.key, text.value);
  // Vectors compare in order and length, so the sequence of the texts is fixed too, and a fifth
  // text would fail.
  const std::vector<std::pair<std::string, std::string>> expected = {{"Quendrel a", "-0,75"},
                                                                     {"Quendrel b", "-0,1"},
                                                                     {"Quendrel delta", "0,0002"},
                                                                     {"Quendrel separator", ","}};
  EXPECT_EQ(texts, expected);
}

}  // namespace
}  // namespace quendrel
