/*
 * Maps colour values to names and QColors. A value whose top byte is 0xFF is a system colour: its
 * low 24 bits index systemRoles and are resolved from the given palette at call time. Other values
 * are 0x00BBGGRR, with red in the lowest byte. ColorTable holds sixteen basic colours, the
 * twenty-five system colours and clNone. MetalColors adds names that only the picker lookup finds.
 */
#include "model/ColorTable.h"

namespace {

// Sets the top byte and keeps the index in the low bits. For example, systemColor(13) is
// 0xFF00000D, which is Highlight.
constexpr TColor systemColor(quint32 index)
{
    return static_cast<TColor>(0xFF000000u + index);
}

// The palette group and role that one system colour is read from.
struct SystemRole
{
    // Active, Inactive or Disabled, so the inactive caption entries differ from the active ones.
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Desktop element index -> palette entry. Qt has no caption, border or desktop colours, so those borrow the
// nearest role of the same lightness.
constexpr std::array<SystemRole, 25> systemRoles = {{
    {QPalette::Active, QPalette::Button}, // 0 scroll bar
    {QPalette::Active, QPalette::Dark}, // 1 desktop background
    {QPalette::Active, QPalette::Highlight}, // 2 active caption
    {QPalette::Inactive, QPalette::Highlight}, // 3 inactive caption
    {QPalette::Active, QPalette::Window}, // 4 menu
    {QPalette::Active, QPalette::Base}, // 5 window
    {QPalette::Active, QPalette::Shadow}, // 6 window frame
    {QPalette::Active, QPalette::WindowText}, // 7 menu text
    {QPalette::Active, QPalette::Text}, // 8 window text
    {QPalette::Active, QPalette::HighlightedText}, // 9 caption text
    {QPalette::Active, QPalette::Window}, // 10 active border
    {QPalette::Inactive, QPalette::Window}, // 11 inactive border
    {QPalette::Active, QPalette::Mid}, // 12 application workspace
    {QPalette::Active, QPalette::Highlight}, // 13 highlight
    {QPalette::Active, QPalette::HighlightedText}, // 14 highlight text
    {QPalette::Active, QPalette::Button}, // 15 button face
    {QPalette::Active, QPalette::Dark}, // 16 button shadow
    {QPalette::Disabled, QPalette::Text}, // 17 grey text
    {QPalette::Active, QPalette::ButtonText}, // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText}, // 19 inactive caption text
    {QPalette::Active, QPalette::Light}, // 20 button highlight
    {QPalette::Active, QPalette::Shadow}, // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight}, // 22 3D light
    {QPalette::Active, QPalette::ToolTipText}, // 23 info text
    {QPalette::Active, QPalette::ToolTipBase}, // 24 info background
}};

} // namespace

// Linear lookups return the first matching row, so the row order decides which name a value gets.
const std::array<TColorTableRow, ColorTableCount> ColorTable = {{
    {0x00000000, "Black"},
    {0x00000080, "Maroon"},
    {0x00008000, "Green"},
    {0x00008080, "Olive"},
    {0x00800000, "Navy"},
    {0x00800080, "Purple"},
    {0x00808000, "Teal"},
    {0x00808080, "Gray"},
    {0x00C0C0C0, "Silver"},
    {0x000000FF, "Red"},
    {0x0000FF00, "Lime"},
    {0x0000FFFF, "Yellow"},
    {0x00FF0000, "Blue"},
    {0x00FF00FF, "Fuchsia"},
    {0x00FFFF00, "Aqua"},
    {0x00FFFFFF, "White"},
    {systemColor(0), "ScrollBar"},
    {systemColor(1), "Background"},
    {systemColor(2), "ActiveCaption"},
    {systemColor(3), "InactiveCaption"},
    {systemColor(4), "Menu"},
    {systemColor(5), "Window"},
    {systemColor(6), "WindowFrame"},
    {systemColor(7), "MenuText"},
    {systemColor(8), "WindowText"},
    {systemColor(9), "CaptionText"},
    {systemColor(10), "ActiveBorder"},
    {systemColor(11), "InactiveBorder"},
    {systemColor(12), "AppWorkSpace"},
    {systemColor(13), "Highlight"},
    {systemColor(14), "HighlightText"},
    {systemColor(15), "BtnFace"},
    {systemColor(16), "BtnShadow"},
    {systemColor(17), "GrayText"},
    {systemColor(18), "BtnText"},
    {systemColor(19), "InactiveCaptionText"},
    {systemColor(20), "BtnHighlight"},
    {systemColor(21), "3DDkShadow"},
    {systemColor(22), "3DLight"},
    {systemColor(23), "InfoText"},
    {systemColor(24), "InfoBk"},
    {clNone, "None"},
}};

// These use the same byte order: Gold 0x0037AFD4 has red 0xD4, green 0xAF and blue 0x37. Silver
// here differs in value from the basic Silver, so both names stay reachable.
const std::array<TColorTableRow, MetalColorCount> MetalColors = {{
    {0x0037AFD4, "Gold"},
    {0x00C9C4BF, "Silver"},
    {0x003A71B0, "Bronze"},
}};

QString ColorTableName(TColor color)
{
    // Only ColorTable is searched, so metal values get no name here.
    for (const TColorTableRow &row : ColorTable) {
        if (row.Value == color)
            return QString::fromLatin1(row.Name);
    }
    return QString();
}

QColor ColorToQColor(TColor color, const QPalette &palette)
{
    // Checked first, so clNone yields transparent whatever its bits would decode to below.
    if (color == clNone)
        return QColor(Qt::transparent);
    const auto bits = static_cast<quint32>(color);
    // For example, 0xFF000005 gives index 5, which reads Active Base. An index of 25 or more falls
    // back to black.
    if ((bits & 0xFF000000u) == 0xFF000000u) {
        const quint32 index = bits & 0x00FFFFFFu;
        if (index >= systemRoles.size())
            return QColor(Qt::black);
        const SystemRole &entry = systemRoles[index];
        return palette.color(entry.group, entry.role);
    }
    // For example, 0x00800000 gives red 0, green 0 and blue 0x80, which is Navy. Any top byte
    // other than 0xFF is ignored, and the result is always opaque.
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

QString PickerColorName(TColor color)
{
    // Basic and system names take precedence over metal names. An empty string means the value is
    // in neither table.
    const QString name = ColorTableName(color);
    if (!name.isEmpty())
        return name;
    for (const TColorTableRow &row : MetalColors) {
        if (row.Value == color)
            return QString::fromLatin1(row.Name);
    }
    return QString();
}
