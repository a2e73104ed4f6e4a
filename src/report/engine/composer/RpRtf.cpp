// Rich text (RTF) to the in-band format codes: a small tokenizer and a converter that
// tracks the character and paragraph format through groups and writes a code block in
// front of each text whose format differs from the text written before it.

#include "report/engine/composer/RpRPTF.h"
#include "report/engine/composer/Units.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QSet>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qx {

namespace {

enum class TokenKind { End, Word, Symbol, Text, GroupOpen, GroupClose };

struct Token {
  TokenKind Kind = TokenKind::End;
  QString Word;       // control word letters
  QString ParamText;  // its parameter as written
  int Param = 0;
  bool HasParam = false;
  QChar Symbol;
  QString Text;
};

int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return 0;  // not a hexadecimal digit: a meaningless character results
}

const QSet<QString>& SkipList() {
  static const QSet<QString> words = {
      "author",   "buptim",  "comment", "creatim", "doccomm",  "footer",  "footerf",
      "footerl",  "footerr", "footnote", "ftncn",  "ftnsep",   "ftnsepc", "header",
      "headerf",  "headerl", "headerr", "info",    "keywords", "operator", "pict",
      "printim",  "private1", "revtim", "rxe",     "stylesheet", "subject", "tc",
      "title",    "txe",     "xe"};
  return words;
}

class RtfTokenizer {
public:
  RtfTokenizer(const QChar* buffer, int length) : Buf(buffer), Length(length) {}

  Token Next() {
    for (;;) {
      if (Pos >= Length) return {};
      const QChar c = Buf[Pos];
      if (c == QLatin1Char('\\')) return Control();
      if (c == QLatin1Char('{')) {
        ++Pos;
        Token t;
        t.Kind = TokenKind::GroupOpen;
        return t;
      }
      if (c == QLatin1Char('}')) {
        ++Pos;
        Token t;
        t.Kind = TokenKind::GroupClose;
        return t;
      }
      Token t = TextToken();
      if (!t.Text.isEmpty()) return t;
    }
  }

private:
  QChar At(int i) const { return i < Length ? Buf[i] : QChar(); }

  Token Control() {
    ++Pos;
    while (Pos < Length && Buf[Pos] == QLatin1Char(' ')) ++Pos;
    Token t;
    const QChar c = At(Pos);
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
      t.Kind = TokenKind::Word;
      while (Pos < Length && Buf[Pos] >= QLatin1Char('a') && Buf[Pos] <= QLatin1Char('z'))
        t.Word += Buf[Pos++];
      if (Pos < Length && (Buf[Pos] == QLatin1Char('-') || Buf[Pos].isDigit())) {
        t.ParamText += Buf[Pos++];
        while (Pos < Length && Buf[Pos].isDigit()) t.ParamText += Buf[Pos++];
        t.Param = t.ParamText.toInt();
        t.HasParam = true;
      }
      if (Pos < Length && Buf[Pos] == QLatin1Char(' ')) ++Pos;
      return t;
    }
    if (c == QLatin1Char('\'')) {
      t.Kind = TokenKind::Text;
      t.Text = QChar(HexDigit(At(Pos + 1)) * 16 + HexDigit(At(Pos + 2)));
      Pos = std::min(Pos + 3, Length);
      return t;
    }
    t.Kind = TokenKind::Symbol;
    t.Symbol = c;
    if (Pos < Length) ++Pos;
    return t;
  }

  Token TextToken() {
    Token t;
    t.Kind = TokenKind::Text;
    while (Pos < Length) {
      const QChar c = Buf[Pos];
      if (c == QLatin1Char('{') || c == QLatin1Char('}')) break;
      if (c == QLatin1Char('\\')) {
        const QChar n = At(Pos + 1);
        if (n == QLatin1Char('\'')) {
          t.Text += QChar(HexDigit(At(Pos + 2)) * 16 + HexDigit(At(Pos + 3)));
          Pos = std::min(Pos + 4, Length);
          continue;
        }
        if (n == QLatin1Char('\\') || n == QLatin1Char('{') || n == QLatin1Char('}')) {
          t.Text += n;
          Pos += 2;
          continue;
        }
        break;  // any other backslash starts the next token
      }
      if (c.unicode() >= 32) t.Text += c;  // the source's line breaks are dropped
      ++Pos;
    }
    return t;
  }

  const QChar* Buf;
  int Length;
  int Pos = 0;
};

class RtfConverter {
public:
  RtfConverter(const QChar* buffer, int length, QIODevice& stream)
      : Tokens(buffer, length), Out(stream) {}

  void Run() {
    Token t = Tokens.Next();
    while (t.Kind != TokenKind::End) t = Handle(t);
  }

private:
  // Handles one token and answers the next one to handle. A group's first token is read
  // ahead and handed back rather than handled here, so that nesting, however deep a damaged
  // text makes it, grows only the stack of saved states and never the call stack.
  Token Handle(const Token& t) {
    if (Skipping) {
      if (t.Kind == TokenKind::GroupOpen) ++Depth;
      if (t.Kind == TokenKind::GroupClose && --Depth < SkipDepth) Skipping = false;
      return Tokens.Next();
    }
    switch (t.Kind) {
    case TokenKind::GroupOpen: {
      ++Depth;
      Token first = Tokens.Next();
      if ((first.Kind == TokenKind::Word && SkipList().contains(first.Word)) ||
          (first.Kind == TokenKind::Symbol && first.Symbol == QLatin1Char('*'))) {
        Skipping = true;
        SkipDepth = Depth;
        return Tokens.Next();
      }
      if (Saved.size() < MaxSavedGroups) Saved.push_back(Current);
      else ++UnsavedGroups;
      return first;
    }
    case TokenKind::GroupClose: CloseGroup(); break;
    case TokenKind::Word:
      if (t.Word == QLatin1String("fonttbl")) ReadFontTable();
      else if (t.Word == QLatin1String("colortbl")) ReadColorTable();
      else ControlWord(t);
      break;
    case TokenKind::Text:
      if (!Hidden) WriteText(t.Text);
      break;
    default: break;
    }
    return Tokens.Next();
  }

  void CloseGroup() {
    --Depth;
    Hidden = false;
    // A group opened past the saved depth, and an unbalanced closing brace, keep the format
    // as it is.
    if (UnsavedGroups > 0) {
      --UnsavedGroups;
    } else if (!Saved.empty()) {
      Current = Saved.back();
      Saved.pop_back();
    }
  }

  // Hands every token of the group now open, nested groups included, to `visit` and closes
  // the group at its closing brace (or at the end of the text).
  template <class Visit> void WalkGroup(Visit visit) {
    const int startDepth = Depth;
    for (Token t = Tokens.Next(); t.Kind != TokenKind::End; t = Tokens.Next()) {
      if (t.Kind == TokenKind::GroupOpen) {
        ++Depth;
      } else if (t.Kind == TokenKind::GroupClose) {
        if (Depth == startDepth) {
          CloseGroup();
          break;
        }
        --Depth;
      } else {
        visit(t);
      }
    }
  }

  void ReadFontTable() {
    int entry = 0;
    WalkGroup([&](const Token& t) {
      if (t.Kind == TokenKind::Word && t.Word == QLatin1String("f")) {
        entry = t.Param;
      } else if (t.Kind == TokenKind::Text) {
        QString name = t.Text;
        if (name.endsWith(QLatin1Char(';'))) name.chop(1);
        if (!name.isEmpty()) Fonts.insert(entry, name);
      }
    });
    if (Fonts.isEmpty()) Fonts.insert(0, QStringLiteral("Arial"));
    Current.Name = Fonts.value(DefaultFont, Current.Name);
  }

  void ReadColorTable() {
    int red = 0;
    int green = 0;
    int blue = 0;
    WalkGroup([&](const Token& t) {
      if (t.Kind == TokenKind::Word) {
        // A colour component is one byte; a value outside it is taken at its nearest end.
        const int component = std::clamp(t.Param, 0, 255);
        if (t.Word == QLatin1String("red")) red = component;
        else if (t.Word == QLatin1String("green")) green = component;
        else if (t.Word == QLatin1String("blue")) blue = component;
      } else if (t.Kind == TokenKind::Text && t.Text.contains(QLatin1Char(';'))) {
        Colors.append(red + green * 256 + blue * 65536);
        red = green = blue = 0;
      }
    });
  }

  void ResetStyle() {
    const TFormatState defaults = NewFormatState();
    Current.Style = defaults.Style;
    Current.Name = Fonts.value(0, Current.Name);
  }

  void ControlWord(const Token& t) {
    const QString& w = t.Word;
    const bool flag = t.ParamText != QLatin1String("0");
    TFormatStyle& style = Current.Style;
    const TFormatState defaults = NewFormatState();
    if (w == QLatin1String("b")) style.Bold = flag;
    else if (w == QLatin1String("i")) style.Italic = flag;
    else if (w == QLatin1String("strike")) style.Strikeout = flag;
    else if (w == QLatin1String("ul")) style.Underline = flag;
    else if (w == QLatin1String("ulnone")) style.Underline = false;
    else if (w == QLatin1String("sub")) style.Subscript = true;
    else if (w == QLatin1String("super")) style.Superscript = true;
    else if (w == QLatin1String("nosupersub")) style.Subscript = style.Superscript = false;
    else if (w == QLatin1String("v")) Hidden = flag;
    else if (w == QLatin1String("f")) {
      Current.Name = Fonts.value(t.Param, Current.Name);
    } else if (w == QLatin1String("fs")) Current.Size = t.Param / 2.0;
    else if (w == QLatin1String("cf"))
      style.Color = t.Param >= 0 && t.Param < Colors.size() ? Colors[t.Param] : 0;
    else if (w == QLatin1String("plain")) {
      ResetStyle();
      Current.Size = defaults.Size;
    } else if (w == QLatin1String("pntext")) ResetStyle();
    else if (w == QLatin1String("deff")) DefaultFont = t.Param;
    else if (w == QLatin1String("ql")) Current.Para.Justify = pjLeft;
    else if (w == QLatin1String("qc")) Current.Para.Justify = pjCenter;
    else if (w == QLatin1String("qr")) Current.Para.Justify = pjRight;
    else if (w == QLatin1String("qj")) Current.Para.Justify = pjBlock;
    else if (w == QLatin1String("pard")) Current.Para = defaults.Para;
    else if (w == QLatin1String("fi")) Current.Para.FirstIndent = TwipsToInches(t.Param);
    else if (w == QLatin1String("li")) Current.Para.LeftIndent = TwipsToInches(t.Param);
    else if (w == QLatin1String("ri")) Current.Para.RightIndent = TwipsToInches(t.Param);
    else if (!Hidden) {
      if (w == QLatin1String("par")) WriteText(QStringLiteral("\r\n"));
      else if (w == QLatin1String("tab")) WriteText(QStringLiteral("\t"));
      else if (w == QLatin1String("bullet")) WriteText(QString(QChar(0x2022)));
      else if (w == QLatin1String("endash")) WriteText(QString(QChar(0x2013)));
      else if (w == QLatin1String("emdash")) WriteText(QString(QChar(0x2014)));
      else if (w == QLatin1String("lquote")) WriteText(QString(QChar(0x2018)));
      else if (w == QLatin1String("rquote")) WriteText(QString(QChar(0x2019)));
      else if (w == QLatin1String("ldblquote")) WriteText(QString(QChar(0x201C)));
      else if (w == QLatin1String("rdblquote")) WriteText(QString(QChar(0x201D)));
    }
  }

  void WriteText(const QString& text) {
    if (text.isEmpty()) return;
    QString full = QString(RPTFPrefix) + QLatin1Char('R');
    FormatStateDiffToRptf(full, NewFormatState(), Current);
    full += RPTFSuffix;
    QString block;
    if (ResetPending) {
      block = full;
      ResetPending = false;
    } else {
      QString incremental;
      FormatStateDiffToRptf(incremental, LastWritten, Current);
      if (!incremental.isEmpty()) {
        incremental += RPTFSuffix;
        block = full.size() < incremental.size() ? full : incremental;
      }
    }
    StreamWriteText(Out, block);
    StreamWriteText(Out, text);
    LastWritten = Current;
  }

  RtfTokenizer Tokens;
  QIODevice& Out;
  TFormatState LastWritten = NewFormatState();
  TFormatState Current = NewFormatState();
  // The formats to return to when the open groups close. A damaged text may open groups
  // without end; past a depth no document reaches, a group keeps the format it finds, so
  // that the memory held stays bounded.
  static constexpr std::size_t MaxSavedGroups = 1000;
  std::vector<TFormatState> Saved;
  std::size_t UnsavedGroups = 0;
  bool ResetPending = true;
  // By font number: the numbers come from the text, so they are not used as positions.
  QHash<int, QString> Fonts;
  QList<TColor> Colors;
  int DefaultFont = 0;
  int Depth = 0;
  bool Skipping = false;
  int SkipDepth = 0;
  bool Hidden = false;
};

} // namespace

void RtfToRptf(const QChar* buffer, int length, QIODevice& stream) {
  RtfConverter(buffer, length, stream).Run();
}

QString RtfToRptf(const QString& rtf) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  RtfToRptf(rtf.constData(), int(rtf.size()), buffer);
  buffer.close();
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

} // namespace qx
