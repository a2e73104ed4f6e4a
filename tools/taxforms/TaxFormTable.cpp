/*
 * Reads the line-based text files that describe tax-form reports: layout tables with their block
 * files, parameter lists, sample values, IRS field maps and window boxes. ForEachLine feeds lines
 * with their origin to a reader, SplitRecord cuts them into tokens, and most readers then take
 * those tokens in order through a Record that checks the conversions. For a table, TableReader
 * keeps the open block and the current page between lines and copies used blocks into pages, so
 * the finished Table holds plain items with no trace of blocks. Bad input ends the read with a
 * TableError that carries the file and line.
 */
#include "TaxFormTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <functional>

namespace qx::taxforms {

TableError::TableError(const Origin& at, const QString& text) : std::runtime_error((at.Where() + ": " + text).toStdString()) {}

// The pointers lead into this table's own pages, so they hold only while the table lives and its
// pages and field lists stay unchanged. Fields come in page order and, within a page, in the order
// they were placed.
std::vector<const Field*> Table::AllFields() const {
  std::vector<const Field*> fields;
  for (const Page& page : Pages)
    for (const Field& field : page.Fields) fields.push_back(&field);
  return fields;
}

// Splits at white space, with quotes keeping spaces and "#" inside one token. For example, text 10
// "Line #1" # note gives three tokens: text, 10 and Line #1. A blank or comment line gives an
// empty list, which the callers skip.
QStringList SplitRecord(const QString& line, const Origin& at) {
  QStringList tokens;
  QString token;
  bool inToken = false, quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted) {
      // A closing quote ends the token at once, even with no space after it, and "" yields an
      // empty token. There is no escape, so a quoted value cannot itself hold a quote.
      if (c == u'"') {
        quoted = false;
        tokens << token;
        token.clear();
        inToken = false;
      } else {
        token += c;
      }
    } else if (c == u'#') {
      // Outside quotes the comment may start right behind a token: 12#x still yields 12, which the
      // check after the loop adds.
      break;
    } else if (c == u'"' && !inToken) {
      // A quote in the middle of an unquoted token is an ordinary character; it opens a quoted
      // value only where a token would begin.
      quoted = true;
    } else if (c.isSpace()) {
      if (inToken) tokens << token;
      token.clear();
      inToken = false;
    } else {
      token += c;
      inToken = true;
    }
  }
  if (quoted) throw TableError(at, "the quote is not closed");
  if (inToken) tokens << token;
  return tokens;
}

namespace {

// Each line of a UTF-8 text file with its origin; an unreadable file is refused.
void ForEachLine(const QString& fileName, const std::function<void(const QString&, const Origin&)>& visit) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    throw TableError({fileName, 0}, "cannot be read: " + file.errorString());
  // The origin handed to visit is one object whose line number moves on with the loop, so whoever
  // needs it later has to keep a copy, as Record and the item types do.
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  Origin at{fileName, 0};
  while (!in.atEnd()) {
    const QString line = in.readLine();
    ++at.Line;
    visit(line, at);
  }
  // A read error also ends the loop, so without this check a file cut short would pass as a
  // complete one.
  if (file.error() != QFileDevice::NoError) throw TableError(at, "read failed: " + file.errorString());
}

// The tokens of one record, read in order with checked conversions.
class Record {
public:
  // Needs at least one token, because Kind reads the first without a check; callers return early
  // on empty lines.
  Record(QStringList tokens, Origin at) : Tokens(std::move(tokens)), At(std::move(at)) {}
  const Origin& Where() const { return At; }
  bool AtEnd() const { return Next >= Tokens.size(); }
  qsizetype Left() const { return Tokens.size() - Next; }
  // Does no bounds check, so ask AtEnd first.
  const QString& Peek() const { return Tokens[Next]; }
  QString Text(const char* what) {
    if (AtEnd()) throw TableError(At, Kind() + ": " + what + " is missing");
    return Tokens[Next++];
  }
  double Number(const char* what) {
    const QString token = Text(what);
    bool ok = false;
    const double value = token.toDouble(&ok);
    if (!ok) throw TableError(At, Kind() + ": " + what + " \"" + token + "\" is not a number");
    return value;
  }
  double Positive(const char* what) {
    const double value = Number(what);
    if (!(value > 0)) throw TableError(At, Kind() + ": " + what + " must be above 0");
    return value;
  }
  // Whole numbers from 1 up: "3" passes, while "0", "-1" and "2.5" are refused.
  int Count(const char* what) {
    const QString token = Text(what);
    bool ok = false;
    const int value = token.toInt(&ok);
    if (!ok || value <= 0) throw TableError(At, Kind() + ": " + what + " \"" + token + "\" is not a count");
    return value;
  }
  // Takes the next token when it is one of the words.
  std::optional<QString> Optional(std::initializer_list<const char*> words) {
    if (AtEnd()) return std::nullopt;
    for (const char* word : words)
      if (Tokens[Next] == QLatin1String(word)) return Tokens[Next++];
    return std::nullopt;
  }
  // Called after the last expected token, so a surplus or misplaced word is reported instead of
  // being silently dropped.
  void End() const {
    if (!AtEnd()) throw TableError(At, Kind() + ": unexpected \"" + Tokens[Next] + "\"");
  }
  // The first token, used to open the error messages. In the IRS map it is a field name rather
  // than a record word.
  QString Kind() const { return Tokens.front(); }

private:
  QStringList Tokens;
  // Starts behind the record word, so the first Text call returns the first argument.
  qsizetype Next = 1;
  Origin At;
};

Align ReadAlign(Record& r, bool combAllowed) {
  const QString word = r.Text("alignment");
  if (word == u"left") return Align::Left;
  if (word == u"centre") return Align::Centre;
  if (word == u"right") return Align::Right;
  if (combAllowed && word == u"comb") return Align::Comb;
  throw TableError(r.Where(), r.Kind() + ": unknown alignment \"" + word + "\"");
}

Rule ReadRule(Record& r) {
  Rule rule;
  rule.At = r.Where();
  rule.X1 = r.Number("x1");
  rule.Y1 = r.Number("y1");
  rule.X2 = r.Number("x2");
  rule.Y2 = r.Number("y2");
  rule.Pt = r.Positive("pen width");
  r.End();
  return rule;
}

constexpr double DefaultBoxPen = 0.5;

Box ReadBox(Record& r) {
  Box box;
  box.At = r.Where();
  box.X = r.Number("x");
  box.Y = r.Number("y");
  box.W = r.Positive("width");
  box.H = r.Positive("height");
  box.Pt = DefaultBoxPen;
  // The pen width may be left out, so a token that is not a style word has to be a number here.
  // With "box 10 20 30 40 shade" the pen stays 0.5; with "box 10 20 30 40 1 circle" it is 1.
  if (!r.AtEnd() && r.Peek() != u"shade" && r.Peek() != u"circle") box.Pt = r.Positive("pen width");
  if (const auto style = r.Optional({"shade", "circle"})) box.Style = *style == u"shade" ? BoxStyle::Shade : BoxStyle::Circle;
  r.End();
  return box;
}

Caption ReadCaption(Record& r) {
  Caption caption;
  caption.At = r.Where();
  caption.X = r.Number("x");
  caption.Y = r.Number("y");
  caption.Font = r.Text("font");
  caption.Size = r.Positive("size");
  if (const auto style = r.Optional({"b", "i", "bi"})) {
    caption.Bold = style->contains(u'b');
    caption.Italic = style->contains(u'i');
  }
  // The last token is the caption itself, so an alignment is present only if more than one is
  // left. In text 10 20 Arial 8 b right "Total", two remain after the "b"; without "right" just
  // one would, and the alignment keeps its default.
  if (r.Left() > 1) caption.Alignment = ReadAlign(r, false);
  caption.Text = r.Text("caption");
  r.End();
  return caption;
}

Field ReadField(Record& r) {
  Field field;
  field.At = r.Where();
  field.Name = r.Text("name");
  static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  if (!identifier.match(field.Name).hasMatch())
    throw TableError(r.Where(), "field: \"" + field.Name + "\" is not a parameter name");
  field.X = r.Number("x");
  field.Y = r.Number("y");
  field.W = r.Positive("width");
  field.H = r.Positive("height");
  field.Alignment = ReadAlign(r, true);
  // The cell count belongs to comb fields alone and follows the word "comb" directly; for another
  // alignment the next token is the font.
  if (field.Alignment == Align::Comb) field.Cells = r.Count("cell count");
  field.Font = r.Text("font");
  field.Size = r.Positive("size");
  // The three flags are optional but have a fixed order. Written as "fitted again", the word
  // "again" would be taken for the label and the real label refused by End.
  field.Boxed = r.Optional({"boxed"}).has_value();
  field.Again = r.Optional({"again"}).has_value();
  field.Fitted = r.Optional({"fitted"}).has_value();
  field.Label = r.Text("line or box label");
  r.End();
  return field;
}

Picture ReadPicture(Record& r) {
  Picture picture;
  picture.At = r.Where();
  picture.File = r.Text("file");
  // Refusing "/" keeps the picture a bare file name without a folder.
  if (!picture.File.endsWith(QLatin1String(".png")) || picture.File.contains(u'/'))
    throw TableError(r.Where(), "picture: \"" + picture.File + "\" is not a PNG file name");
  picture.Width = r.Count("width");
  picture.Height = r.Count("height");
  picture.X0 = r.Number("x0");
  picture.Y0 = r.Number("y0");
  picture.Scale = r.Positive("scale");
  r.End();
  return picture;
}

// The items of a page or a block.
struct Items {
  std::vector<Rule> Rules;
  std::vector<Box> Boxes;
  std::vector<Caption> Captions;
  std::vector<Field> Fields;
};

// A block's field name for a slot: a base ending in a digit takes "_" before the slot.
QString SlotName(const QString& base, int slot) {
  // The "_" keeps numbers apart: base Line1 in slot 2 becomes Line1_2, whereas Line12 would also
  // be the name of base Line in slot 12. A base without a final digit just takes the number, Name
  // becoming Name2. The base must not be empty, which ReadField's name check ensures.
  return base + (base.back().isDigit() ? QStringLiteral("_") : QString()) + QString::number(slot);
}

// Places a copy of the block offset by (dx, dy) into the page; items keep their own lines,
// fields take the slot, or with no slot keep their names and print again in each copy.
void PlaceBlock(const Items& block, double dx, double dy, const std::optional<int>& slot, Page& page) {
  // The loops copy each item by value, so the block keeps its own coordinates and names and can be
  // placed again.
  for (Rule rule : block.Rules) {
    rule.X1 += dx, rule.X2 += dx, rule.Y1 += dy, rule.Y2 += dy;
    page.Rules.push_back(rule);
  }
  for (Box box : block.Boxes) {
    box.X += dx, box.Y += dy;
    page.Boxes.push_back(box);
  }
  for (Caption caption : block.Captions) {
    caption.X += dx, caption.Y += dy;
    page.Captions.push_back(caption);
  }
  for (Field field : block.Fields) {
    field.X += dx, field.Y += dy;
    if (slot) field.Name = SlotName(field.Name, *slot);
    else field.Again = true;
    page.Fields.push_back(field);
  }
}

} // namespace

namespace {

// Reads a table's records in order; an included file may only define blocks.
class TableReader {
public:
  explicit TableReader(Table& table) : Out(table) {}

  void Read(const QString& fileName) {
    // Also runs for included files, nested inside the outer file's loop, with the same blocks and
    // table.
    ForEachLine(fileName, [&](const QString& line, const Origin& at) { ReadLine(line, at); });
    // Checked at the end of each file, so a block cannot start in an included file and end in the
    // one that includes it.
    if (OpenBlock) throw TableError(BlockAt, "block: not ended");
  }

private:
  void ReadLine(const QString& line, const Origin& at) {
    const QStringList tokens = SplitRecord(line, at);
    if (tokens.isEmpty()) return;
    Record r(tokens, at);
    const QString& kind = tokens.front();
    // Rules, boxes, texts and fields are accepted from an included file as long as a block is open
    // to take them.
    if (Including && !OpenBlock && kind != u"block" && kind != u"include")
      throw TableError(at, kind + ": an included file only defines blocks");
    if (kind == u"revision") {
      if (!Out.Revision.isEmpty()) throw TableError(at, "revision: given twice");
      Out.Revision = r.Text("revision text");
      r.End();
      return;
    }
    if (Out.Revision.isEmpty() && !Including) throw TableError(at, "the table must begin with its revision");
    if (kind == u"include") return Include(r);
    if (kind == u"block") return StartBlock(r);
    if (kind == u"end") {
      if (!OpenBlock) throw TableError(at, "end: no block is open");
      r.End();
      OpenBlock = nullptr;
      return;
    }
    if (kind == u"page") return StartPage(r);
    if (kind == u"picture") {
      if (!CurrentPage || OpenBlock) throw TableError(at, "picture: must follow a page");
      if (CurrentPage->Window) throw TableError(at, "picture: the page has one already");
      // Holds because items reach the page as soon as they are read, so an item or used block
      // before the picture shows up here.
      if (!CurrentPage->Rules.empty() || !CurrentPage->Boxes.empty() || !CurrentPage->Captions.empty() ||
          !CurrentPage->Fields.empty())
        throw TableError(at, "picture: must come right after its page");
      CurrentPage->Window = ReadPicture(r);
      return;
    }
    if (kind == u"use") return Use(r);
    // An open block takes the items even when a page has been started, so a block may also be
    // defined between a page's records.
    Items* items = OpenBlock ? OpenBlock : CurrentPage ? &PageItems : nullptr;
    if (!items) throw TableError(at, kind + ": no page has been started");
    if (kind == u"rule") items->Rules.push_back(ReadRule(r));
    else if (kind == u"box") items->Boxes.push_back(ReadBox(r));
    else if (kind == u"text") items->Captions.push_back(ReadCaption(r));
    else if (kind == u"field") AddField(*items, ReadField(r));
    else throw TableError(at, "unknown record \"" + kind + "\"");
    // Flushing after every record keeps file order on the page, since Use writes its copies
    // straight into the page. Items of an open block stay in the block until it is used.
    if (!OpenBlock) Flush();
  }

  // A block names each field once: its copies repeat or number the names together.
  void AddField(Items& items, Field field) {
    // On a page no check is made here, because repeated names there are judged with the whole
    // table by CheckTable.
    if (OpenBlock)
      for (const Field& other : items.Fields)
        if (other.Name == field.Name)
          throw TableError(field.At, "field \"" + field.Name + "\" is already in the block on line " +
                                         QString::number(other.At.Line));
    items.Fields.push_back(std::move(field));
  }

  // A file of block definitions beside the table.
  void Include(Record& r) {
    if (OpenBlock || CurrentPage) throw TableError(r.Where(), "include: only before the first page");
    const QString name = r.Text("file");
    r.End();
    if (name.contains(u'/') || !name.endsWith(QLatin1String(".blocks")))
      throw TableError(r.Where(), "include: \"" + name + "\" is not a .blocks file beside the table");
    // The old value is restored rather than set to false, so that after a nested include the rest
    // of the outer block file is still held to blocks only.
    const bool outer = Including;
    Including = true;
    // The name is looked up in the folder of the file holding the include line, not in the working
    // directory.
    Read(QFileInfo(r.Where().File).dir().filePath(name));
    Including = outer;
  }

  void StartBlock(Record& r) {
    if (OpenBlock) throw TableError(r.Where(), "block: the block opened at line " + QString::number(BlockAt.Line) + " is not ended");
    const QString name = r.Text("name");
    r.End();
    if (Blocks.contains(name)) throw TableError(r.Where(), "block: \"" + name + "\" is defined twice");
    // Points into the map, which gains no entry while a block is open, because StartBlock refuses
    // a second one.
    OpenBlock = &Blocks[name];
    BlockAt = r.Where();
  }

  void StartPage(Record& r) {
    if (OpenBlock) throw TableError(r.Where(), "page: inside a block");
    Page next;
    next.At = r.Where();
    next.Landscape = r.Optional({"landscape"}).has_value();
    r.End();
    Out.Pages.push_back(std::move(next));
    // Taken afresh after every push_back, since growing the vector may move the pages and leave
    // the earlier pointer dangling.
    CurrentPage = &Out.Pages.back();
  }

  void Use(Record& r) {
    if (!CurrentPage || OpenBlock) throw TableError(r.Where(), "use: must be on a page");
    const QString name = r.Text("block");
    if (!Blocks.contains(name)) throw TableError(r.Where(), "use: no block \"" + name + "\" is defined above");
    const double dx = r.Number("dx");
    const double dy = r.Number("dy");
    // A slot counts from 1. Leaving it out is how a block is repeated with the same field names.
    const std::optional<int> slot = r.AtEnd() ? std::nullopt : std::optional<int>(r.Count("slot"));
    r.End();
    PlaceBlock(Blocks[name], dx, dy, slot, *CurrentPage);
  }

  // Moves a record read onto the page into the page.
  void Flush() {
    const auto move = [](auto& from, auto& to) {
      for (auto& item : from) to.push_back(std::move(item));
      from.clear();
    };
    move(PageItems.Rules, CurrentPage->Rules);
    move(PageItems.Boxes, CurrentPage->Boxes);
    move(PageItems.Captions, CurrentPage->Captions);
    move(PageItems.Fields, CurrentPage->Fields);
  }

  Table& Out;
  QMap<QString, Items> Blocks;
  Items* OpenBlock = nullptr;
  Origin BlockAt;
  Page* CurrentPage = nullptr;
  // Holds a page item between its reading and Flush, so that pages and blocks share the same Items
  // code; empty between records.
  Items PageItems;
  bool Including = false;
};

} // namespace

Table ReadTable(const QString& fileName) {
  Table table;
  table.File = fileName;
  table.Report = QFileInfo(fileName).completeBaseName();
  // The reader and its blocks last only for this statement; the table keeps the placed copies.
  TableReader(table).Read(fileName);
  // Catches a file with nothing but blank or comment lines, which never gets as far as the
  // revision check in ReadLine.
  if (table.Revision.isEmpty()) throw TableError({fileName, 1}, "the table names no revision");
  if (table.Pages.empty()) throw TableError({fileName, 1}, "the table has no page");
  return table;
}

namespace {

void AddParamNames(ReportParams& params, const QStringList& names, const Origin& at) {
  for (const QString& name : names) {
    // Compares within one report's section; different reports may list the same name.
    if (params.Names.contains(name)) throw TableError(at, "parameter \"" + name + "\" is listed twice");
    params.Names << name;
  }
}

} // namespace

ParamSet ReadParams(const QString& folder) {
  ParamSet set;
  ReportParams* current = nullptr;
  ForEachLine(QDir(folder).filePath(QStringLiteral("params.txt")), [&](const QString& line, const Origin& at) {
    const QStringList tokens = SplitRecord(line, at);
    if (tokens.isEmpty()) return;
    // A section header is a lone bracketed token: "[FormA]" has 7 characters, and the 5 between
    // the brackets are the report name. Names may follow on as many lines as needed, until the
    // next header.
    if (tokens.size() == 1 && tokens[0].startsWith(u'[') && tokens[0].endsWith(u']')) {
      const QString report = tokens[0].mid(1, tokens[0].size() - 2);
      if (set.contains(report)) throw TableError(at, "report \"" + report + "\" has a second section");
      current = &set[report];
      current->At = at;
      return;
    }
    if (!current) throw TableError(at, "names before the first \"[Report]\" section");
    AddParamNames(*current, tokens, at);
  });
  return set;
}

SampleValues::SampleValues(const QString& folder) : Folder(folder) {
  const QString shared = QDir(folder).filePath(QStringLiteral("samples.txt"));
  // The shared file is optional; without it the values have to come from the reports' own files.
  if (QFile::exists(shared)) Shared = ReadFile(shared);
}

std::vector<SampleValues::Pattern> SampleValues::ReadFile(const QString& fileName) {
  std::vector<Pattern> patterns;
  ForEachLine(fileName, [&](const QString& line, const Origin& at) {
    const QStringList tokens = SplitRecord(line, at);
    if (tokens.isEmpty()) return;
    if (tokens.size() != 2) throw TableError(at, "a sample line is a name pattern and its longest value");
    patterns.push_back({tokens[0], tokens[1]});
  });
  return patterns;
}

// The first matching pattern wins, with the report's own file searched before the shared one.
// Within a file a narrow pattern must therefore stand above a wider one: with "*" first, nothing
// below it is reached.
QString SampleValues::Longest(const QString& report, const QString& name, const Origin& at) const {
  if (!PerReport.contains(report)) {
    const QString own = QDir(Folder).filePath(report + QStringLiteral(".samples"));
    // A missing file is remembered as an empty list, so the disk is asked once per report; later
    // changes to a file go unnoticed by this object.
    PerReport[report] = QFile::exists(own) ? ReadFile(own) : std::vector<Pattern>{};
  }
  const std::vector<Pattern>* lists[] = {&PerReport[report], &Shared};
  for (const std::vector<Pattern>* list : lists)
    for (const Pattern& p : *list)
      if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p.Glob)).match(name).hasMatch())
        return p.Value;
  throw TableError(at, "no sample value for parameter \"" + name + "\" (add a pattern to samples.txt or " + report +
                           ".samples)");
}

IrsMap ReadIrsMap(const QString& fileName) {
  IrsMap map;
  ForEachLine(fileName, [&](const QString& line, const Origin& at) {
    const QStringList tokens = SplitRecord(line, at);
    if (tokens.isEmpty()) return;
    Record r(tokens, at);
    if (tokens[0] == u"reference") {
      map.Reference = r.Text("JSON file");
      r.End();
      return;
    }
    if (map.Reference.isEmpty()) throw TableError(at, "the map must begin with its reference");
    if (tokens[0] == u"shift") {
      IrsShift shift;
      shift.Page = r.Count("page");
      shift.Dx = r.Number("dx");
      shift.Dy = r.Number("dy");
      r.End();
      map.Shifts.push_back(shift);
      return;
    }
    IrsLink link;
    link.At = at;
    // Any first word other than "reference" or "shift" is taken as a field name, so such a line
    // has no record word of its own.
    link.Field = tokens[0];
    link.Page = r.Count("IRS page");
    // One field may be linked to several IRS fields joined by "+": "a+b" gives the list a, b, and
    // a plain name a list of one.
    link.IrsFields = r.Text("IRS field").split(u'+');
    r.End();
    map.Links.push_back(link);
  });
  if (map.Reference.isEmpty()) throw TableError({fileName, 1}, "the map names no reference");
  return map;
}

WindowBoxes ReadWindowBoxes(const QString& fileName) {
  WindowBoxes boxes;
  // 0 means that no page line has been read yet; Count never returns it, so it cannot clash with a
  // real page.
  int page = 0;
  ForEachLine(fileName, [&](const QString& line, const Origin& at) {
    const QStringList tokens = SplitRecord(line, at);
    if (tokens.isEmpty()) return;
    // Box lines carry no record word, so "box" is put in front; otherwise Record would skip the
    // field name as the record's kind. On a page line the word "page" then becomes an argument and
    // is read off first.
    Record r(QStringList{QStringLiteral("box")} + tokens, at);
    if (tokens[0] == u"page") {
      r.Text("page");
      page = r.Count("page number");
      r.End();
      return;
    }
    if (page == 0) throw TableError(at, "a box before the first \"page\" line");
    WindowBox box;
    box.At = at;
    box.Name = r.Text("field name");
    // Positions may have a fraction, which is cut toward zero (12.7 becomes 12), while width and
    // height must be whole numbers above 0.
    box.X = int(r.Number("x"));
    box.Y = int(r.Number("y"));
    box.W = r.Count("width");
    box.H = r.Count("height");
    r.End();
    boxes[page].push_back(box);
  });
  return boxes;
}

// Names the reports as ReadTable does, by file name without ".txt", sorted by name. The parameter
// list and shared samples also end in ".txt" and are left out by name; ".blocks" and ".samples"
// files do not match the filter.
QStringList TableReports(const QString& folder) {
  QStringList reports;
  for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
    const QString name = file.completeBaseName();
    if (name != u"params" && name != u"samples") reports << name;
  }
  return reports;
}

} // namespace qx::taxforms
