#pragma once

#include "model/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

// The output name of a batch: a path whose file name may hold placeholders, "{row}" for the 1-based row number and
// "{row:N}" for the row number padded with zeros to N digits, "{N}" for the text of column N of that row. Placeholders
// may appear only in the file name, and each one expands to a single safe name part, so an expanded name always lies in
// the pattern's folder.
// An animation's "{frame}" and "{frame:N}" are left as they are, for the animation writer.
class RenderNamePattern
{
public:
    // The longest text a placeholder expands to, in UTF-16 code units.
    static constexpr int MaxPartLength = 60;
    // The widest {row:N}.
    static constexpr int MaxRowWidth = 9;

    // Reads a pattern; refused for an unknown or unclosed placeholder, or a placeholder in the folder part.
    static Result<RenderNamePattern> parse(const QString &pattern);
    bool hasPlaceholders() const { return m_placeholders > 0; }

    // The columns the pattern's {N} placeholders name, in ascending order, each once.
    QList<int> columns() const;
    // With web-safe names, each {N} expands to webSafeNamePart of its cell.
    void setWebSafe(bool webSafe) { m_webSafe = webSafe; }

    // The output path for a row; cells are the row's columns, column 1 first (a missing column counts as empty).
    QString expand(int row, const QStringList &cells) const;

    // A cell text as one file name part: path separators, characters that some systems refuse in names and control
    // characters become "_", blanks and dots are stripped from both ends (no hidden files, no "." or ".."), a text
    // longer than MaxPartLength is cut at the end of a word (mid-word only when its first word alone is longer), never
    // splitting a character, and an empty result becomes "_".
    static QString safeNamePart(const QString &text);
    // A cell text as a web-safe name part: transliterated to ASCII letters ("Günther Ørsted" to "Gunther_Orsted"),
    // apostrophes and quotes dropped, every other run of characters but letters, digits and "-" one "_", cut at a word
    // as safeNamePart cuts; "_" when nothing is left. Safe on any thread.
    static QString webSafeNamePart(const QString &text);

private:
    struct Piece
    {
        QString literal;
        int column = -1; // 0 for {row}, N for {N}, -1 for literal text
        int width = 0; // for {row:N}: N
    };

    QString m_folder; // the pattern up to and including its last separator
    QList<Piece> m_pieces;
    int m_placeholders = 0;
    bool m_webSafe = false;
};
