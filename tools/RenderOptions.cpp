/*
 * Turns the command line into a TRenderOptions and checks the result against the memory available.
 * ParseRenderOptions goes through the arguments once and keeps the views' numbers as texts. After
 * that it settles the separator, converts the first view, lets FinishZoomOptions read the zoom,
 * applies the scale and fills in the output's name. That order matters, since each step reads what
 * the ones before it stored. CheckPictureSize and ThreadsWithinMemory work on the finished
 * options, whose width and height already include the scale, and both ask the output format how
 * much memory it takes.
 */
#include "RenderOptions.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Exceptions.h"
#include "platform/core/Extended.h"
#include "platform/core/ReadFieldValue.h"
#include "platform/core/ShortestText.h"
#include "platform/core/Utf8.h"
#include "tools/ScaleOption.h"

namespace quendrel {

namespace {

// The help up to the options that name the formats, and from there on.
const char* const UsageOptions =
    R"(Usage: quendrel-render [OPTION]...
Draws a view of the Mandelbrot set exactly as the Quendrel window draws it and writes it
to a file.

  --a NUMBER          real part of the first column (default -2.3)
  --b NUMBER          imaginary part of the first row (default -1.3)
  --delta NUMBER      distance between neighbouring pixels (default 0.005)
  --separator C       the decimal separator of the numbers, one character (default .)
  --size WxH          size of the drawing area in pixels (default 769x559, or the
                      size of the PNG named by --view-of)
  --scale K           draw the same region at K times the pixels in each direction:
                      the size times K, a and b as they are, delta divided by K
  --threads N         threads to draw with, 1 to 256 (default: as many as the
                      machine runs at once); any number draws the same picture
  --view-of FILE      take a, b, delta, the separator and the size from a PNG that the
                      window saved or quendrel-render wrote, so that it is drawn again;
                      the options above override them, and --scale K draws its region
                      at K times its pixels
)";

// Comes right after ZoomUsage in RenderUsage, so its first lines go on with the list of options in
// the same column, and the prose follows them.
const char* const UsageRest =
    R"(  --describe          print the view (numbers, size, ranges covered) and draw nothing
  --help              print this help
  --version           print the version

Numbers are read exactly as the window reads its fields, with "." as the decimal
separator whatever the locale, unless --separator names another: spaces around them, a
sign, digits, one separator, an exponent E or e (-2.3, +.5, 5E-3, --separator , --a -2,3).
--describe prints the values they give. An option's value may follow it as the next
argument or after "=" (--a=-2.3).

A PNG names its view in four texts: "Quendrel a", "Quendrel b" and "Quendrel delta",
the numbers as they were given (or the defaults), and "Quendrel separator", their
decimal separator. The window writes the same texts into the pictures it saves, from its
fields; --view-of reads them wherever the PNG holds them (tEXt, zTXt or iTXt, before or
after the picture), from a file, a pipe or a FIFO, and never decodes the picture. Each
holds at most 131072 bytes; a PNG with a text of the view twice, or damaged, is refused.

The file appears whole or not at all: it is written to an unnamed file beside it, which
takes its name only when complete, and a symbolic link is followed to the file it names.
An existing file keeps its permissions; one with other names (hard links) or of another
owner is overwritten in place once the picture is complete. A file that may not be
written is refused before drawing. A device or a pipe (-o /dev/stdout) is written into,
but no terminal.

A size must fit into the memory available: raw counts take 1 byte a pixel; a PNG is
drawn a band of rows at a time while it is written, and takes 1 byte a pixel of three
bands of 256 rows (fewer in pictures less tall, or wider than 262144 pixels) and half a
byte a pixel of one row more. Either takes 8 bytes a row. Each thread beyond the first
takes 1040 KiB, its stack among them, and 257 KiB more for raw counts or up to 8 KiB
more for a PNG: a picture is drawn on as many of the threads asked for as the memory
holds, beside 1 MiB kept for the libraries. A side may have up to 2147483647 pixels, the
most a PNG can have.

The environment variable QUENDREL_KERNEL chooses how the counts are computed: auto
(the default: the fastest kernel this processor runs), x87 (the x87 loop point by
point, in software on a processor without an x87 unit), or one of the vector kernels
avx2, avx512 and neon. Every kernel draws the same picture. --describe names the kernel.

Exit status: 0 on success; 1 when the sweep overflows (what was drawn is written and
"Gleitkommaüberlauf." printed; --describe prints nothing else then) or the file cannot
be written; 2 for a bad command line, a QUENDREL_KERNEL that names no kernel or one
this processor cannot run,
a size too large, a rejected number ("'...' ist kein gültiger Gleitkommawert.") or one
beyond the range of a double ("Gleitkommaüberlauf.").
)";

// The column where an option's text begins in --help, and goes on on the lines after.
constexpr std::size_t UsageColumn = 22;

// Pads the option to UsageColumn and indents the text's further lines as far. The resize would
// also cut an option that is too long: with its two leading spaces it must stay under 22
// characters, and "-o, --output FILE" takes 19. The text comes without a final newline, which
// would leave a line of spaces behind it.
std::string UsageOption(std::string_view option, std::string_view text) {
  std::string lines = "  " + std::string(option);
  lines.resize(UsageColumn, ' ');
  for (const char character : text) {
    lines += character;
    if (character == '\n')
      lines.append(UsageColumn, ' ');
  }
  return lines + "\n";
}

}  // namespace

// Lists the formats from OutputFormats, so that an entry added there shows up in the help by
// itself. The hand-written pieces around them are joined in the order in which they are printed.
std::string RenderUsage() {
  std::string defaultFiles, formats;
  for (const TOutputFormat& format : OutputFormats) {
    // The separators go before each format but the first, which is known by the texts still being
    // empty; nothing has to be cut off at the end.
    if (!formats.empty()) {
      defaultFiles += ", or ";
      formats += ";\n";
    }
    defaultFiles += format.defaultFile;
    formats += std::string(format.name) + ": " + format.help;
  }
  return UsageOptions +
         UsageOption("-o, --output FILE",
                     "where to write (default " + defaultFiles + ");\n- is the standard output") +
         UsageOption("--format FORMAT", formats) + ZoomUsage + UsageRest + ZoomNotes;
}

// QUENDREL_VERSION has to be a string literal, because the compiler joins it to the literals on
// both sides.
const char* const RenderVersion = "quendrel-render " QUENDREL_VERSION "\n";

namespace {

// A text as a message quotes it: whole where it is short, else by its beginning, so that one
// line says what is wrong however long the text (a field of the window may hold megabytes).
std::string Excerpt(const std::string& text) {
  constexpr std::size_t ShownBytes = 64;
  if (text.size() <= ShownBytes)
    return text;
  std::size_t end = ShownBytes;
  // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back until it stands
  // before a first byte. With a two-byte character in bytes 63 and 64, end goes from 64 to 63 and
  // the character is left out whole. Reading text[64] is within bounds, as the text is longer than
  // 64 bytes here.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return text.substr(0, end) + "...";
}

// A number converted as the window converts a field's text and stored into a double, the
// errors worded as the window's error box words them, with its full stop, after where the text
// came from ("" for the command line).
double ParseNumber(const std::string& text, char32_t separator, const std::string& origin) {
  try {
    return StoreDouble(ReadFieldValue(text, separator));
  } catch (const EConvertError& error) {
    // The window's message begins with the whole text in quotes.
    const std::string& message = error.Message();
    // The whole text is looked for, not its excerpt, because the message holds it in full. A
    // message that begins otherwise is passed on as it is, since there is nothing to cut out of
    // it.
    const std::string quoted = "'" + text + "'";
    if (!message.starts_with(quoted))
      throw TUsageError(origin + message + ".");
    // Skips the opening quote and the text but keeps the closing quote. For the text abc the rest
    // starts at index 4, which is the quote after the c, so only the part between the quotes is
    // shortened.
    throw TUsageError(origin + "'" + Excerpt(text) + message.substr(text.size() + 1) + ".");
  } catch (const Exception& error) {
    throw TUsageError(origin + error.Message() + ".");
  }
}

// A character that a number's text holds anyway cannot separate its fraction as well: with
// "e" as the separator, 1e5 would read as 1.5.
char32_t ParseSeparator(const std::string& text, const std::string& origin = "--separator: ") {
  const auto separator = SoleCharacterOf(text);
  if (!separator)
    throw TUsageError(origin + "'" + Excerpt(text) + "' is not a single character");
  // The space is among them because a number's text may have spaces around it.
  const std::u32string_view taken = U"0123456789+-eE ";
  if (taken.find(*separator) != taken.npos)
    throw TUsageError(origin + "'" + text +
                      "' cannot be the separator, it is part of a number's text");
  return *separator;
}

// Takes one side of a size. from_chars skips no spaces and takes no plus sign, but it does take a
// minus, which the test for a positive value refuses. Comparing end with the end of the text
// refuses a rest, as in 12px, and a number too large for an int comes back as an error. The
// message quotes the whole size, not just this side.
int ParseDimension(const std::string& text, const std::string& whole) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value <= 0)
    throw TUsageError("--size: '" + whole + "' is not a size WxH of positive whole numbers");
  return value;
}

// Splits at the first x. In 800x600x2 the height's text is 600x2, which ParseDimension refuses
// because the conversion stops at the second x.
void ParseSize(const std::string& text, TRenderOptions& options) {
  const auto cross = text.find('x');
  if (cross == std::string::npos)
    throw TUsageError("--size: '" + text + "' is not a size WxH of positive whole numbers");
  options.width = ParseDimension(text.substr(0, cross), text);
  options.height = ParseDimension(text.substr(cross + 1), text);
}

int ParseThreads(const std::string& text) {
  const auto threads = ParseSweepThreads(text);
  if (!threads)
    throw TUsageError("--threads: '" + text + "' is not a number of threads from 1 to " +
                      std::to_string(MostSweepThreads));
  return *threads;
}

// The format is handed on as a pointer, and FinishZoomOptions compares it by address with the
// first entry of OutputFormats, so it has to point into that list and not to a copy.
const TOutputFormat* ParseFormat(const std::string& text) {
  if (const TOutputFormat* format = FindOutputFormat(text))
    return format;
  // The first name gets "neither" because names is still empty then, the later ones get "nor".
  std::string names;
  for (const TOutputFormat& format : OutputFormats)
    names += (names.empty() ? "neither " : " nor ") + std::string(format.name);
  throw TUsageError("--format: '" + text + "' is " + names);
}

}  // namespace

// Where an option is given twice, the later value replaces the earlier one. --help, --version and
// --describe only set a flag here, and the rest of the command line is still read and checked.
// Whatever cannot be used ends the parsing with an exception, so the caller gets complete options
// or none.
TRenderOptions ParseRenderOptions(const std::vector<std::string>& arguments) {
  TRenderOptions options;
  // The numbers are converted once the separator is known, wherever it is given.
  std::optional<std::string> a, b, delta, separator, viewOf;
  // Width and height start with defaults, so their values cannot tell whether --size was given;
  // --view-of needs to know that.
  bool sized = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string name = arguments[i];
    std::optional<std::string> value;
    // Splits at the first "=", so --output=a=b.png gives the value a=b.png. A single dash is not
    // split: -o=x stays whole and ends as an unknown option.
    if (const auto equals = name.find('='); name.rfind("--", 0) == 0 && equals != name.npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    // No number, size, format or separator begins with "--": such an argument is the next
    // option, and this one's value was left out. Only a file name may look like an option.
    const auto takeValue = [&](bool mayLookLikeAnOption = false) -> std::string {
      // A value after "=" is taken as it stands, even where it is empty or begins with "--", since
      // there is no doubt which option it belongs to.
      if (value)
        return *value;
      // The bound is tested first, so the next argument is read only where there is one. In --a
      // --b 1 the value of --a is missing, while --a -2.3 passes, as one dash does not mark an
      // option here.
      if (i + 1 >= arguments.size() ||
          (!mayLookLikeAnOption && arguments[i + 1].rfind("--", 0) == 0))
        throw TUsageError(name + ": a value is missing");
      // Moves the loop's own index on, so that the value is not read as an option in the next
      // round.
      return arguments[++i];
    };
    // Refuses a flag written with a value, such as --describe=yes, which would otherwise be
    // dropped without a word.
    const auto noValue = [&] {
      if (value)
        throw TUsageError(name + " takes no value");
    };

    if (name == "--a") {
      a = takeValue();
    } else if (name == "--b") {
      b = takeValue();
    } else if (name == "--delta") {
      delta = takeValue();
    } else if (name == "--separator") {
      separator = takeValue();
      // Only checks, so that a bad separator is refused where it stands; the character itself is
      // worked out after the loop.
      ParseSeparator(*separator);
    } else if (name == "--view-of") {
      viewOf = takeValue(true);
    } else if (name == "--size") {
      ParseSize(takeValue(), options);
      sized = true;
    } else if (name == "--scale") {
      options.scale = ParseScale(takeValue());
    } else if (name == "--threads") {
      options.threads = ParseThreads(takeValue());
    } else if (name == "-o" || name == "--output") {
      options.output = takeValue(true);
      // An empty output means further down that no name was given and a default is to be filled
      // in, so an empty name from the user must not get that far.
      if (options.output.empty())
        throw TUsageError(name + ": the file name is empty");
    } else if (name == "--format") {
      options.format = ParseFormat(takeValue());
    } else if (ParseZoomOption(name, takeValue, options.zoom)) {
    } else if (name == "--describe") {
      noValue();
      options.describe = true;
    } else if (name == "--help") {
      noValue();
      options.help = true;
    } else if (name == "--version") {
      noValue();
      options.version = true;
    } else {
      // Quotes the argument and not the name, which has lost its "=" and value by now.
      throw TUsageError("unknown option '" + arguments[i] + "'");
    }
  }
  // A number is taken from the command line, else from the PNG named by --view-of; one given
  // neither way keeps its default, which the PNG names in the separator's writing. An error in
  // a text of the PNG names the file and the text.
  std::optional<TPngView> file;
  if (viewOf) {
    try {
      TSizedPngView picture = ReadSizedPngView(*viewOf);
      file = std::move(picture.texts);
      // Drawn at its own size, the view is the picture again.
      if (!sized) {
        options.width = picture.width;
        options.height = picture.height;
      }
    } catch (const std::runtime_error& error) {
      throw TUsageError(std::string("--view-of: ") + error.what());
    }
  }
  // Reads viewOf without testing it, so it may be called only where a PNG was read; the calls
  // below make sure of that through file.
  const auto fileText = [&](const char* key) {
    return "--view-of " + *viewOf + ", text '" + key + "': ";
  };
  TPngView& texts = options.texts;
  // The command line comes before the PNG, and the PNG before the decimal point. The separator
  // settled here applies to the whole first view: one given by --separator is also used to read
  // the numbers that come from the PNG.
  texts.separator = separator.value_or(file ? file->separator : ".");
  const char32_t separatorCharacter =
      separator || !file ? ParseSeparator(texts.separator)
                         : ParseSeparator(texts.separator, fileText(PngViewKeySeparator));
  // Sets a number and its text together. A text that was given is kept as it was written and the
  // number is read from it. For a default it goes the other way: the number stays and its text is
  // made from it, so with a comma as the separator -2.3 becomes -2,3.
  const auto number = [&](const std::optional<std::string>& given, std::string TPngView::*text,
                          const char* key, double& value) {
    if (!given && !file) {
      texts.*text = ShortestText(value, separatorCharacter).value_or("");
      return;
    }
    texts.*text = given ? *given : *file.*text;
    value = ParseNumber(texts.*text, separatorCharacter, given ? "" : fileText(key));
  };
  number(a, &TPngView::a, PngViewKeyA, options.a);
  number(b, &TPngView::b, PngViewKeyB, options.b);
  number(delta, &TPngView::delta, PngViewKeyDelta, options.delta);
  // Has to come after the three numbers above, because a part of the last view that was not given
  // is copied from the first view, and the last view's numbers are read with the separator stored
  // in texts.
  FinishZoomOptions(options, [](const std::string& text, const std::string& separatorText) {
    return ParseNumber(text, ParseSeparator(separatorText), "");
  });
  if (options.scale > 1) {
    // zoom.asked is set by FinishZoomOptions, so this test cannot move before that call.
    if (options.zoom.asked)
      throw TUsageError("--scale: a zoom is drawn at --size, not at a scale");
    ApplyScale(options);
  }
  // For a zoom the name is already filled in by FinishZoomOptions; only a single picture still
  // gets the format's default file.
  if (options.output.empty())
    options.output = options.format->defaultFile;
  return options;
}

// Asks for the memory with one thread, the least a render can do with; ThreadsWithinMemory then
// sees how many more fit.
void CheckPictureSize(const TRenderOptions& options, std::uint64_t memory) {
  const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
  constexpr std::uint64_t MiB = 1 << 20;
  // The memory needed is rounded up to whole MiB in the message and the memory available is
  // rounded down, so the first figure comes out larger even where the two differ by a byte:
  // 1048577 bytes are shown as 2 MiB against 1 MiB for 1048576.
  const std::uint64_t bytes = options.format->memory(options.width, options.height, 1);
  if (bytes > memory)
    throw TUsageError((options.scale > 1 ? "--scale: " : "--size: ") + size + " needs " +
                      std::to_string(bytes / MiB + (bytes % MiB != 0 ? 1 : 0)) +
                      " MiB of memory, more than the " + std::to_string(memory / MiB) +
                      " MiB available");
}

// Takes threads away one by one until the picture fits. It stops at one without testing whether
// that fits, which is what CheckPictureSize tells. The clamp keeps the result within 1 and
// MostSweepThreads whatever number the options hold.
int ThreadsWithinMemory(const TRenderOptions& options, std::uint64_t memory) {
  int threads = std::clamp(options.threads, 1, MostSweepThreads);
  while (threads > 1 && options.format->memory(options.width, options.height, threads) > memory)
    --threads;
  return threads;
}

}  // namespace quendrel
