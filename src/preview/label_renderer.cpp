/*
 * Paints label pages into grey images of one byte a dot and reports what could not be drawn as
 * problems tied to source lines. Render walks the pages, reuses the image of an identical label it
 * already holds, and otherwise calls Draw, which charges an item's estimated cost to a shared
 * budget before passing it to the painting function for its type. Text goes through the code
 * page's codec and a font cache, barcodes through a library loaded at run time. Fonts, cached
 * labels, budget and code page sit in one mutable Impl, so a renderer can serve only one call at a
 * time.
 */
#include "preview/label_renderer.h"

#include <dlfcn.h>
#include <zint.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "language/barcode_symbologies.h"
#include "language/bitmap_font_table.h"
#include "language/text_codec.h"

namespace tagwright {

namespace {

// The drawing library's symbology for each of the command's.
int ZintSymbology(Symbology1D symbology) {
  // Both EAN lengths map to one library symbology, which tells them apart by the number of digits
  // in the data.
  switch (symbology) {
    case Symbology1D::Code39: return BARCODE_CODE39;
    case Symbology1D::Code128: return BARCODE_CODE128;
    case Symbology1D::Interleaved2of5: return BARCODE_C25INTER;
    case Symbology1D::Codabar: return BARCODE_CODABAR;
    case Symbology1D::Code93: return BARCODE_CODE93;
    case Symbology1D::UpcA: return BARCODE_UPCA;
    case Symbology1D::UpcE: return BARCODE_UPCE;
    case Symbology1D::Ean13: return BARCODE_EANX;
    case Symbology1D::Ean8: return BARCODE_EANX;
    case Symbology1D::UccEan128: return BARCODE_GS1_128;
  }
  // With no default in the switch, a compiler can warn about an enumerator that has no case; this
  // line serves a value cast from a number that names none.
  return BARCODE_CODE128;
}

// The printer's text is bytes of its code page: the characters it prints
// for them. A zero byte stands for a character the code page could not
// write; it is drawn as the replacement mark.
QString TextOf(const std::string& bytes, const TextCodec& codec) {
  std::u16string text = codec.Decode(bytes);
  for (char16_t& c : text)
    if (c == 0) c = u'\uFFFD';
  // QChar and char16_t are both one 16-bit unit, and QString copies them, so the result outlives
  // text.
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// Places the painter at (x, y), turned by a quarter turns clockwise.
void Place(QPainter& p, const LabelPage& page, int x, int y, int quarterTurns) {
  // The move comes before the turn, so the item turns about its own origin and not about the
  // label's corner. Margins are added here, so callers pass label coordinates. The change stays on
  // the painter: callers save before and restore after.
  p.translate(x + page.marginX, y + page.marginY);
  p.rotate(90.0 * quarterTurns);
}

// A font whose glyph cells are cellHeight pixels high.
QFont MakeSizedFont(const QString& family, double cellHeight, bool bold, bool italic) {
  // The font is measured at 100 pixels and scaled from there: if that gives a height of 116, a
  // 24-dot cell asks for 100 * 24 / 116 = 20.7, so 21. The floor of 1 is needed because a pixel
  // size must be positive. Bold and italic are set after measuring, so they do not change the size
  // chosen for a cell.
  QFont f(family);
  f.setStyleStrategy(QFont::NoAntialias);
  f.setPixelSize(100);
  const double height = QFontMetricsF(f).height();
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(100.0 * cellHeight / height))));
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

}  // namespace

// What one rendering shares between its items: the fonts already sized, and
// what is left of the work it may do.
struct LabelRenderer::Impl {
  struct FontKey {
    int family;
    int cellHeight;
    bool bold, italic;
    auto operator<=>(const FontKey&) const = default;
  };
  struct SizedFont {
    QFont font;
    double glyphWidth;  // of 'M'
  };
  std::map<FontKey, SizedFont> fonts;

  // The reference stays valid until a later call empties the map, so a caller finishes with it, or
  // copies the font, before asking for another. Adding an entry does not move the others. Emptying
  // at more than 256 fonts bounds the memory when a text uses many sizes.
  const SizedFont& Font(int family, int cellHeight, bool bold, bool italic) {
    const FontKey key{family, cellHeight, bold, italic};
    auto it = fonts.find(key);
    if (it == fonts.end()) {
      if (fonts.size() > 256) fonts.clear();
      const QFont f = MakeSizedFont(family == 0 ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"),
                                    cellHeight, bold, italic);
      const QFontMetricsF m(f);
      it = fonts.emplace(key, SizedFont{f, m.horizontalAdvance(QLatin1Char('M'))}).first;
    }
    return it->second;
  }

  // Labels drawn by the last Render, by what they hold.
  struct Drawn {
    QImage image;
    // Kept by item index and not by source line, because an identical label may stand on other
    // lines when it is reused; Render looks the line up again.
    std::vector<std::pair<size_t, std::string>> problems;  // item index, text
  };
  // Render replaces the whole map when it ends, so labels that the latest text no longer holds
  // drop out.
  std::unordered_map<std::string, Drawn> drawn;
  // The code page the texts are read in.
  const TextCodec* codec = &TextCodec::Of(DefaultTextCodePage());

  // The work left to this rendering, in dots painted (and a share for each
  // symbol encoded and each character placed), so that no text, however
  // made, keeps the program drawing for long.
  long long workLeft = 0;
  // Once set, it stays set for the remaining pages of the same Render, and the problem is reported
  // once. Render and RenderLabel clear it at their start.
  bool outOfWork = false;
};

namespace {

using SizedFont = LabelRenderer::Impl::SizedFont;
// MONO has to stay 0: Impl::Font takes the monospaced family for 0 and the proportional one for
// any other number.
constexpr int MONO = 0;
constexpr int SANS = 1;

// The most characters of one text drawn.
constexpr size_t MAX_TEXT_CHARS = 2000;

// The check for zero bytes sees the whole text before the cut, so one text can report both
// problems. A text of 2000 bytes passes whole; one of 2001 loses its last byte.
QString CappedText(const std::string& bytes, const TextCodec& codec, int line, std::vector<LabelProblem>& problems) {
  if (bytes.find('\0') != std::string::npos)
    problems.push_back({line, "the text holds a character that the code page " + std::string(codec.Page().item) +
                                  " cannot write (marked)"});
  if (bytes.size() <= MAX_TEXT_CHARS) return TextOf(bytes, codec);
  problems.push_back({line, "only the first " + std::to_string(MAX_TEXT_CHARS) + " characters of the text are drawn"});
  return TextOf(bytes.substr(0, MAX_TEXT_CHARS), codec);
}

// Characters are placed one by one in fixed cells, so the pitch is the printer's and not the
// screen font's. With a 12-dot font, hMulti 2 and spaceR 2, a cell is 24 dots wide and the next
// starts 26 dots on; three characters take 26 * 3 - 2 = 76 dots, as no space follows the last.
void DrawBitmapText(QPainter& p, LabelRenderer::Impl& r, const LabelPage& page, const LabelItem& item,
                    const BitmapTextItem& t, std::vector<LabelProblem>& problems) {
  const int cellW = BitmapFontTable::Width(t.font) * t.hMulti;
  const int cellH = BitmapFontTable::Height(t.font) * t.vMulti;
  const QString text = CappedText(t.text, *r.codec, item.line, problems);
  const int advance = cellW + t.spaceR;
  const int total = text.isEmpty() ? 0 : advance * static_cast<int>(text.size()) - t.spaceR;
  p.save();
  Place(p, page, t.x, t.y, t.rotation);
  // The bar is filled first, so that the white characters land on top of it.
  if (t.reverse) p.fillRect(QRect(0, 0, std::max(total, 0), cellH), Qt::black);
  const SizedFont& sized = r.Font(MONO, cellH, t.bold, false);
  const double glyphW = sized.glyphWidth;
  p.setFont(sized.font);
  p.setPen(t.reverse ? Qt::white : Qt::black);
  for (qsizetype i = 0; i < text.size(); ++i) {
    p.save();
    p.translate(static_cast<double>(advance) * static_cast<double>(i), 0);
    // Squeezes or widens the glyph so that an 'M' fills the cell. The rectangle below is given in
    // unscaled units: glyphW wide there is cellW on the label. The height needs no scaling, since
    // the font was sized for cellH.
    p.scale(cellW / glyphW, 1.0);
    p.drawText(QRectF(0, 0, glyphW, cellH), Qt::AlignLeft | Qt::AlignVCenter, QString(text[i]));
    p.restore();
  }
  p.restore();
}

void DrawVectorText(QPainter& p, LabelRenderer::Impl& r, const LabelPage& page, const LabelItem& item,
                    const VectorTextItem& v, std::vector<LabelProblem>& problems) {
  QString text = CappedText(v.text, *r.codec, item.line, problems);
  if (v.rightToLeft) std::reverse(text.begin(), text.end());
  // A copy, so the letter spacing set below does not reach the cached font.
  QFont font = r.Font(SANS, v.height, v.bold, v.italic).font;
  if (v.fontSpace != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, v.fontSpace);
  const QFontMetricsF metrics(font);
  // The font is sized by height alone and the width comes from stretching: width 20 at height 40
  // gives 0.5. A line measuring 200 is then 100 dots wide and starts at -50 for 'C', at -100 for
  // 'R' and at 0 for any other letter, so x is its middle, right or left edge.
  const double stretch = static_cast<double>(v.width) / v.height;
  const double w = metrics.horizontalAdvance(text) * stretch;
  double left = 0;
  if (v.justification == 'C') left = -w / 2;
  if (v.justification == 'R') left = -w;
  p.save();
  Place(p, page, v.x, v.y, v.rotation);
  if (v.reverse) p.fillRect(QRectF(left, 0, w, v.height), Qt::black);
  // The shift has to come before the scaling, because left is already in stretched dots.
  p.translate(left, 0);
  p.scale(stretch, 1.0);
  p.setFont(font);
  p.setPen(v.reverse ? Qt::white : Qt::black);
  // This form of drawText takes the baseline, so the ascent brings the top of the line to the
  // item's y.
  p.drawText(QPointF(0, metrics.ascent()), text);
  p.restore();
}

// libzint is loaded when a barcode is first drawn, not at start-up: the
// main window and most runs never draw one. Without it barcodes are listed
// as not drawn.
struct ZintApi {
  // decltype takes the signatures from the header without calling the functions, so the types
  // follow the header while nothing has to be linked.
  decltype(&::ZBarcode_Create) create = nullptr;
  decltype(&::ZBarcode_Delete) remove = nullptr;
  decltype(&::ZBarcode_Encode) encode = nullptr;
  decltype(&::ZBarcode_Buffer) buffer = nullptr;
};

// The loading runs once, at the first call, and its failure is remembered too: a library installed
// later is found only after a restart. The handle is never closed, so the pointers stay valid.
const ZintApi* Zint() {
  static const ZintApi* const api = []() -> const ZintApi* {
    void* library = ::dlopen(ZINT_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static ZintApi a;
    a.create = reinterpret_cast<decltype(a.create)>(::dlsym(library, "ZBarcode_Create"));
    a.remove = reinterpret_cast<decltype(a.remove)>(::dlsym(library, "ZBarcode_Delete"));
    a.encode = reinterpret_cast<decltype(a.encode)>(::dlsym(library, "ZBarcode_Encode"));
    a.buffer = reinterpret_cast<decltype(a.buffer)>(::dlsym(library, "ZBarcode_Buffer"));
    // One missing function counts as no library, so callers need to test only the returned
    // pointer.
    return a.create && a.remove && a.encode && a.buffer ? &a : nullptr;
  }();
  return api;
}

const std::string NO_ZINT = std::string("barcodes are not drawn: ") + ZINT_SONAME + " cannot be loaded";

// Owns the library's symbol for one barcode. sym is null when the library is missing or the
// creation fails, and callers test it before Encode. api is declared before sym because sym is
// initialised from it. Pass it by reference: a copy would delete the same symbol twice.
struct ZintSymbol {
  const ZintApi* api = Zint();
  zint_symbol* sym = api ? api->create() : nullptr;
  ~ZintSymbol() {
    if (sym) api->remove(sym);
  }
};

// The library's reason in words of the preview: its "Error 553: " number
// is no concern of the reader, and a long text says how long it is.
std::string ReasonInWords(const char* libraryText, const std::string& data) {
  std::string reason = libraryText ? libraryText : "";
  // "Error 12: Bad digit" becomes "bad digit" by the end. A text without ": " keeps its start.
  if (reason.compare(0, 6, "Error ") == 0 || reason.compare(0, 8, "Warning ") == 0) {
    const size_t colon = reason.find(": ");
    if (colon != std::string::npos) reason.erase(0, colon + 2);
  }
  // An empty reason has to leave here, as the next line changes its first character.
  if (reason.empty()) return "the barcode library refused it";
  reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  if (reason.find("too long") != std::string::npos)
    reason = "the data (" + std::to_string(data.size()) + " characters) is more than the symbol holds";
  return reason;
}

// The symbol's bitmap as an image, or a null image with the reason.
QImage Encode(const ZintSymbol& z, const std::string& data, std::string& error) {
  // The caller has set the symbology and options, and z.sym is not null. The image holds its own
  // copy of the pixels, so it may outlive z.
  zint_symbol* sym = z.sym;
  const int rc = z.api->encode(sym, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  // Codes below ZINT_ERROR are warnings: the symbol exists and is drawn.
  if (rc >= ZINT_ERROR) {
    error = ReasonInWords(sym->errtxt, data);
    return {};
  }
  // The angle is 0 because the turn is made by the painter in DrawSymbol.
  if (z.api->buffer(sym, 0) >= ZINT_ERROR || !sym->bitmap) {
    error = ReasonInWords(sym->errtxt, data);
    return {};
  }
  // Black on white: one channel says it all.
  const int w = sym->bitmap_width, h = sym->bitmap_height;
  // The library's rows are packed at three bytes a pixel, while QImage may pad its rows, so each
  // target row is fetched with scanLine.
  QImage image(w, h, QImage::Format_Grayscale8);
  for (int y = 0; y < h; ++y) {
    uchar* row = image.scanLine(y);
    const unsigned char* src = sym->bitmap + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x) row[x] = src[3 * x];
  }
  return image;
}

void DrawSymbol(QPainter& p, const LabelPage& page, int x, int y, int rotation, const QImage& image,
                bool centred = false) {
  p.save();
  Place(p, page, x, y, rotation);
  // Centred puts the image's middle on (x, y), which is also the point it turns about; otherwise
  // its top left corner goes there.
  const QPoint at = centred ? QPoint(-image.width() / 2, -image.height() / 2) : QPoint(0, 0);
  p.drawImage(at, image);
  p.restore();
}

void DrawBarcode1D(QPainter& p, const LabelPage& page, const LabelItem& item, const Barcode1DItem& b,
                   std::vector<LabelProblem>& problems) {
  ZintSymbol z;
  if (!z.sym) return problems.push_back({item.line, NO_ZINT});
  const auto symbology = static_cast<Symbology1D>(b.symbology);
  z.sym->symbology = ZintSymbology(symbology);
  // At scale 1 the library draws a module two pixels wide, so a narrow bar of 3 dots needs 1.5.
  // The height is counted in modules: 80 dots with a narrow bar of 2 give 40.
  z.sym->scale = static_cast<float>(b.narrow) / 2.0f;
  z.sym->height = static_cast<float>(b.height) / static_cast<float>(b.narrow);
  z.sym->show_hrt = b.hri ? 1 : 0;
  z.sym->output_options = BARCODE_NO_QUIET_ZONES;
  if (b.quietZone > 0) z.sym->whitespace_width = b.quietZone;
  if (symbology == Symbology1D::UccEan128) {
    z.sym->input_mode = GS1_MODE;
    // Data that starts with a parenthesis has its application identifiers in round brackets;
    // without this flag the library looks for square ones.
    if (!b.data.empty() && b.data[0] == '(') z.sym->input_mode |= GS1PARENS_MODE;
  }
  std::string error;
  const QImage image = Encode(z, b.data, error);
  if (image.isNull()) {
    // The names are indexed by the same number that is cast to Symbology1D, so the table and the
    // enumeration must keep one order.
    problems.push_back({item.line, SYMBOLOGY_1D_NAMES[b.symbology] + " cannot encode the data: " + error});
    return;
  }
  DrawSymbol(p, page, b.x, b.y, b.rotation, image);
}

void DrawBarcode2D(QPainter& p, const LabelPage& page, const LabelItem& item, const Barcode2DItem& b,
                   std::vector<LabelProblem>& problems) {
  ZintSymbol z;
  if (!z.sym) return problems.push_back({item.line, NO_ZINT});
  z.sym->output_options = BARCODE_NO_QUIET_ZONES;
  const char* name = "MaxiCode";
  // A copy, because a structured MaxiCode message loses its leading fields before it is encoded.
  std::string data = b.data;
  if (b.symbology == 'M') {
    z.sym->symbology = BARCODE_MAXICODE;
    z.sym->scale = 1.0f;
    z.sym->option_1 = b.mode;
    if (b.mode <= 3) {
      // A structured carrier message: "class,country,postcode," (a US
      // postcode may carry its four-digit extension as the next field:
      // "06810,7317,") and the rest; the symbol's primary message is
      // postcode, country, class. Mode 0, the oldest, is drawn as 2 or 3.
      std::string parts[3];
      // Takes "1,840,06810,7317,REST" apart: the loop leaves 1, 840 and 06810 with at on 12. The
      // next comma is at 16, four digits on, so the postcode grows to 068107317 and at becomes 17.
      // The primary message is "0681073178401" and REST stays as data. With too few commas the
      // loop stops early and the fields not reached stay empty.
      size_t at = 0;
      for (std::string& part : parts) {
        const size_t comma = data.find(',', at);
        if (comma == std::string::npos) break;
        part = data.substr(at, comma - at);
        at = comma + 1;
      }
      auto digits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
      };
      // A missing comma is npos and fails the test for at + 4, so the digits are looked at only
      // when the field is exactly four long.
      if (const size_t comma = data.find(',', at);
          parts[2].size() == 5 && digits(parts[2]) && comma == at + 4 && digits(data.substr(at, 4))) {
        parts[2] += data.substr(at, 4);
        at = comma + 1;
      }
      const std::string primary = parts[2] + parts[1] + parts[0];
      // The postcode decides, whatever mode was asked for: mode 2 carries digits only, mode 3 also
      // letters.
      const bool numeric = !parts[2].empty() && parts[2].find_first_not_of("0123456789") == std::string::npos;
      z.sym->option_1 = numeric ? 2 : 3;
      if (primary.size() < sizeof z.sym->primary)
        std::snprintf(z.sym->primary, sizeof z.sym->primary, "%s", primary.c_str());
      data = at < data.size() ? data.substr(at) : std::string();
    }
  } else if (b.symbology == 'P') {
    name = "PDF417";
    z.sym->symbology = BARCODE_PDF417;
    z.sym->option_1 = b.ecl;
    // Columns and rows are passed on only when they ask for something; otherwise the library picks
    // them. PDF417 has at least three rows, hence the limit for rows.
    if (b.columns > 0) z.sym->option_2 = b.columns;
    if (b.rows >= 3) z.sym->option_3 = b.rows;
    z.sym->scale = static_cast<float>(b.moduleWidth) / 2.0f;
  } else {
    name = "QR Code";
    z.sym->symbology = BARCODE_QRCODE;
    // The position in the string gives the library's level: L is 1 and H is 4. An unknown letter
    // is not found, which becomes -1 + 1 = 0 and leaves the level to the library.
    z.sym->option_1 = static_cast<int>(std::string("LMQH").find(b.ecc)) + 1;
    z.sym->scale = static_cast<float>(b.barHeight) / 2.0f;
    if (b.mode == 1) problems.push_back({item.line, "QR Code model 1 is drawn as model 2"});
  }
  std::string error;
  QImage image = Encode(z, data, error);
  if (image.isNull()) {
    problems.push_back({item.line, std::string(name) + " cannot encode the data: " + error});
    return;
  }
  if (b.symbology == 'M') {
    // MaxiCode has one size: about 28 by 27 mm.
    image = image.scaled(225, 215, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  } else if (b.symbology == 'P' && z.sym->rows > 0) {
    // The encoder has filled in the row count by now, so the height can be set exactly: 20 rows of
    // barHeight 8 make 160 dots. The fast transformation repeats or drops dots and adds no grey.
    image = image.scaled(image.width(), z.sym->rows * b.barHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  DrawSymbol(p, page, b.x, b.y, b.rotation, image, b.symbology == 'P' && b.origin == 1);
}

// Inverts the dots of box, painted so far.
void InvertDots(QPainter& p, QImage& image, const QRect& box) {
  // The painter is ended before the pixels are changed directly and begun again afterwards.
  // Beginning resets its state, so the hints are set anew, and callers must have no save open.
  p.end();
  // A box off the label gives an empty area whose bottom is above its top, so the loop does not
  // run.
  const QRect area = box.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    uchar* row = image.scanLine(y);
    for (int x = area.left(); x <= area.right(); ++x) row[x] ^= 0xFF;  // 255 - value
  }
  p.begin(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
}

void DrawBlock(QPainter& p, QImage& image, const LabelPage& page, const BlockItem& b) {
  // From the start point up to, not including, the end point.
  const QRect box(QPoint(std::min(b.startX, b.endX), std::min(b.startY, b.endY)),
                  QSize(std::abs(b.endX - b.startX), std::abs(b.endY - b.startY)));
  // Handled before the save, since InvertDots ends the painter. It works on image coordinates, so
  // the margins are added to the box here and not by the translation below.
  if (b.type == 'E') return InvertDots(p, image, box.translated(page.marginX, page.marginY));
  p.save();
  p.translate(page.marginX, page.marginY);
  switch (b.type) {
    case 'O': p.fillRect(box, Qt::black); break;
    case 'D': p.fillRect(box, Qt::white); break;
    case 'S': {
      // The flat cap ends the line at its end points; a square one would add half the thickness at
      // both ends.
      QPen pen(Qt::black, std::max(1, b.thickness), Qt::SolidLine, Qt::FlatCap);
      p.setPen(pen);
      p.drawLine(b.startX, b.startY, b.endX, b.endY);
      break;
    }
    case 'B': {
      // Four bands, each a plain fill: a frame as thick as the box is wide
      // or long is the whole box.
      const int t = std::max(1, b.thickness);
      const int w = box.width(), h = box.height();
      // In a box of 100 by 10 with thickness 5, the top and bottom bands already meet. Beyond that
      // the side bands would get a negative height.
      if (2 * t >= w || 2 * t >= h) {
        p.fillRect(box, Qt::black);
        break;
      }
      // The top and bottom bands take the full width and the sides fill only what is between: 100
      // by 50 with thickness 4 gives sides of 4 by 42.
      p.fillRect(QRect(box.left(), box.top(), w, t), Qt::black);
      p.fillRect(QRect(box.left(), box.top() + h - t, w, t), Qt::black);
      p.fillRect(QRect(box.left(), box.top() + t, t, h - 2 * t), Qt::black);
      p.fillRect(QRect(box.left() + w - t, box.top() + t, t, h - 2 * t), Qt::black);
      break;
    }
  }
  p.restore();
}

void DrawRecall(QPainter& p, LabelRenderer::Impl& cache, const LabelPage& page, const ImageRecallItem& r) {
  p.save();
  Place(p, page, r.x, r.y, 0);
  QPen pen(Qt::black, 2, Qt::DashLine);
  p.setPen(pen);
  // The frame has a fixed size, and the last line of WorkOf charges exactly that; change both
  // together.
  const QRect frame(0, 0, 240, 120);
  p.drawRect(frame);
  p.setFont(cache.Font(SANS, 22, false, false).font);
  p.drawText(frame, Qt::AlignCenter | Qt::TextWordWrap,
             QStringLiteral("stored image\n'%1'").arg(TextOf(r.name, *cache.codec)));
  p.restore();
}

// What drawing an item may cost, in dots: the area it can cover within the
// label, and a share for each character placed and each symbol encoded.
long long WorkOf(const LabelItem& item, const LabelPage& page) {
  // The products are made in 64 bits, since multiplied sizes could overflow an int.
  const long long area = static_cast<long long>(page.width) * page.length;
  const auto clipped = [&](long long dots) { return std::min(std::max(dots, 0LL), area); };
  if (const auto* t = std::get_if<BitmapTextItem>(&item.data)) {
    const long long n = static_cast<long long>(std::min(t->text.size(), MAX_TEXT_CHARS));
    // The clip bounds the painted dots by the label's area; the share for characters is added
    // outside it, because those off the label still cost time. Ten characters of a 12 by 20 font
    // cost 2400 + 2560 = 4960.
    return clipped(n * BitmapFontTable::Width(t->font) * t->hMulti * BitmapFontTable::Height(t->font) * t->vMulti) +
           n * 256;
  }
  if (const auto* v = std::get_if<VectorTextItem>(&item.data)) {
    const long long n = static_cast<long long>(std::min(v->text.size(), MAX_TEXT_CHARS));
    return clipped(n * v->width * v->height) + n * 256;
  }
  if (const auto* b = std::get_if<Barcode1DItem>(&item.data))
    return clipped(static_cast<long long>(b->data.size() + 10) * 11 * b->narrow * b->height) + 20000;
  if (const auto* b = std::get_if<Barcode2DItem>(&item.data))
    return clipped(static_cast<long long>(b->data.size() + 10) * 64 * b->barHeight * b->barHeight) + 100000 +
           static_cast<long long>(b->data.size()) * 4000;
  if (const auto* b = std::get_if<BlockItem>(&item.data)) {
    const QRect box = QRect(QPoint(b->startX, b->startY), QPoint(b->endX, b->endY)).normalized();
    // Only the part on the label is counted, but a block wholly outside still costs 64.
    const QRect on = box.translated(page.marginX, page.marginY).intersected(QRect(0, 0, page.width, page.length));
    return static_cast<long long>(on.width()) * on.height() + 64;
  }
  return 240 * 120;
}

}  // namespace

LabelRenderer::LabelRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr can delete Impl only where its type is complete.
LabelRenderer::~LabelRenderer() = default;

// Gives the one page a full budget and neither reads nor fills the label cache. New problems are
// appended to those the caller already holds.
QImage LabelRenderer::RenderLabel(const LabelPage& page, std::vector<LabelProblem>& problems) {
  impl_->workLeft = PREVIEW_MAX_WORK;
  impl_->outOfWork = false;
  return Draw(page, problems, nullptr);
}

// The caller sets the budget first. Items are painted in their order, which matters because white
// and inverting blocks act on what lies beneath them. itemProblems, when given, receives the
// problems by item index for the cache.
QImage LabelRenderer::Draw(const LabelPage& page, std::vector<LabelProblem>& problems,
                           std::vector<std::pair<size_t, std::string>>* itemProblems) {
  Impl& r = *impl_;
  QImage image(page.width, page.length, QImage::Format_Grayscale8);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  for (size_t i = 0; i < page.items.size(); ++i) {
    const LabelItem& item = page.items[i];
    // When an earlier page used up the budget, this page comes back white and without a further
    // message.
    if (r.outOfWork) break;
    const long long work = WorkOf(item, page);
    // The first item that does not fit ends the drawing, even if a smaller one follows. Its
    // problem never reaches itemProblems, but Render does not cache such a label.
    if (work > r.workLeft) {
      r.outOfWork = true;
      problems.push_back({item.line, "the text holds more than one preview draws: from this item on nothing is drawn"});
      break;
    }
    r.workLeft -= work;
    const size_t before = problems.size();
    if (const auto* t = std::get_if<BitmapTextItem>(&item.data)) DrawBitmapText(p, r, page, item, *t, problems);
    if (const auto* v = std::get_if<VectorTextItem>(&item.data)) DrawVectorText(p, r, page, item, *v, problems);
    if (const auto* b = std::get_if<Barcode1DItem>(&item.data)) DrawBarcode1D(p, page, item, *b, problems);
    if (const auto* b = std::get_if<Barcode2DItem>(&item.data)) DrawBarcode2D(p, page, item, *b, problems);
    if (const auto* b = std::get_if<BlockItem>(&item.data)) DrawBlock(p, image, page, *b);
    if (const auto* c = std::get_if<ImageRecallItem>(&item.data)) DrawRecall(p, r, page, *c);
    // problems may hold earlier entries, so before marks where this item's own begin.
    if (itemProblems)
      for (size_t k = before; k < problems.size(); ++k) itemProblems->emplace_back(i, problems[k].text);
  }
  return image;
}

void LabelRenderer::SetCodePage(const CodePage& page) {
  // Pages are compared by address, so another object with equal contents counts as a change and
  // costs a redraw.
  if (&impl_->codec->Page() == &page) return;
  impl_->codec = &TextCodec::Of(page);
  impl_->drawn.clear();  // the same bytes print other characters now
}

LabelRendering LabelRenderer::Render(const std::string& commands) { return Render(ReadLabelProgram(commands)); }

LabelRendering LabelRenderer::Render(const LabelProgram& program) {
  Impl& r = *impl_;
  LabelRendering out;
  out.problems = program.problems;
  r.workLeft = PREVIEW_MAX_WORK;
  r.outOfWork = false;
  std::unordered_map<std::string, Impl::Drawn> kept;
  long long dots = 0;
  for (const LabelPage& page : program.labels) {
    // Reused labels count as well, so where the drawing stops does not depend on the cache. The
    // test comes before the page's image is made.
    dots += static_cast<long long>(page.width) * page.length;
    if (dots > PREVIEW_MAX_TOTAL_DOTS) {
      // The print command names the label; the unprinted rest has none, its first item does.
      const int line = page.printLine > 0 || page.items.empty() ? page.printLine : page.items.front().line;
      out.problems.push_back({line, "the labels from here on are not drawn: together they would need more than " +
                                        std::to_string(PREVIEW_MAX_TOTAL_DOTS / 1000000) + " million dots"});
      break;
    }
    // The separators keep sizes such as 1,23 and 12,3 apart. Copies, sets and the printed mark are
    // left out, as they do not change the image. Equal itemLines must mean the same items in the
    // same order, since cached problems are found by index.
    std::string key = std::to_string(page.width) + ',' + std::to_string(page.length) + ',' +
                      std::to_string(page.marginX) + ',' + std::to_string(page.marginY) + ';' + page.itemLines;
    auto found = kept.find(key);
    if (found == kept.end()) {
      // A label from the last rendering moves into kept, where its repeats in this text find it.
      auto earlier = r.drawn.find(key);
      if (earlier != r.drawn.end()) {
        found = kept.emplace(key, std::move(earlier->second)).first;
        r.drawn.erase(earlier);
      }
    }
    if (found != kept.end()) {
      // The index is looked up in this page's items, so a reused problem names the line where this
      // label stands now.
      for (const auto& [index, text] : found->second.problems) out.problems.push_back({page.items[index].line, text});
      out.labels.push_back({found->second.image, page.printed, page.copies, page.sets});
      continue;
    }
    Impl::Drawn drawn;
    std::vector<LabelProblem> problems;
    drawn.image = Draw(page, problems, &drawn.problems);
    out.problems.insert(out.problems.end(), problems.begin(), problems.end());
    out.labels.push_back({drawn.image, page.printed, page.copies, page.sets});
    // A label cut short stays uncached: the next rendering may have the work to finish it.
    if (!r.outOfWork) kept.emplace(std::move(key), std::move(drawn));
  }
  // Replaces the old cache: after an edit to one label, the others are found again and only that
  // one is drawn.
  r.drawn = std::move(kept);
  // Stable, so problems on one line keep their order, those of the reader before those of the
  // drawing.
  std::stable_sort(out.problems.begin(), out.problems.end(),
                   [](const LabelProblem& a, const LabelProblem& b) { return a.line < b.line; });
  return out;
}

// A new renderer for the call: nothing is reused, and texts are read in the default code page.
LabelRendering RenderLabelCommands(const std::string& commands) { return LabelRenderer().Render(commands); }

QImage RenderLabel(const LabelPage& page, std::vector<LabelProblem>& problems) {
  return LabelRenderer().RenderLabel(page, problems);
}

}  // namespace tagwright
