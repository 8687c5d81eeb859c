/*
 * Gives dialog controls their tooltips and spoken names from a fixed table. Each row names a
 * dialog by object name, a control inside it by object name, an optional accessible name and a
 * tooltip. DescribeDialogControls takes one dialog and walks the whole table. It keeps the rows
 * whose dialog name matches, looks each control up among the dialog's descendants and sets its
 * texts. The lookup goes only by object names, so a dialog and its controls must have their names
 * set before the call. A renamed control simply loses its tip.
 */
#include "dialogs/DialogTips.h"

#include <QWidget>

namespace {

// One row of the table. All four fields point at string literals, which last for the whole run, so
// the rows can be kept as plain pointers.
struct ControlTip
{
    const char *dialog;
    const char *control;
    const char *name; // empty: the control's own caption names it
    const char *tip;
};

// Rows are grouped by dialog for reading, but the loop below does not depend on that grouping. If
// two rows named the same control in the same dialog, both would be applied in order and the later
// row's texts would win.
const ControlTip Tips[] = {
    {"SaveImageForm", "AspectRatioCheckBox", "",
        "Keep the laurel's proportion of 800:443: a new width sets the height"},
    {"SaveImageForm", "WidthSpinEdit", "Width", "The picture's width in pixels, 1 to 9999"},
    {"SaveImageForm", "HeightSpinEdit", "Height", "The picture's height in pixels, 1 to 9999"},
    {"SaveImageForm", "ImageTypeComboBox", "Image Type", "JPEG, BMP or GIF"},
    {"SaveImageForm", "JpegQualitySpinEdit", "Quality", "JPEG quality, 1 to 100: higher keeps more detail"},
    {"SaveImageForm", "BitmapFormatComboBox", "Bitmap Format",
        "Colours of the BMP file: black and white, 16, 256 colours or 24 bits"},
    {"SaveImageForm", "TransparentCheckBox", "", "The colour of the picture's top left pixel becomes transparent"},
    {"SaveImageForm", "SaveButton", "", "Choose a file name and write the picture"},
    {"SaveImageForm", "CancelButton", "", "Close without exporting"},
    {"PrintExportDialog", "FormatComboBox", "Format", "PNG, SVG, PDF or JPEG, drawn afresh at the size"},
    {"PrintExportDialog", "WidthSpinBox", "Width", "The width in the chosen unit"},
    {"PrintExportDialog", "HeightSpinBox", "Height", "The height in the chosen unit"},
    {"PrintExportDialog", "UnitComboBox", "Unit", "Pixels, millimetres or inches"},
    {"PrintExportDialog", "DpiSpinBox", "Resolution", "Dots per inch, 72 to 1200, for sizes in millimetres or inches"},
    {"PrintExportDialog", "LockCheckBox", "", "Keep the laurel's proportion of 800:443"},
    {"PrintExportDialog", "FitCheckBox", "",
        "Give each line too wide for the laurel the largest font size at which it fits, in the picture only"},
    {"PrintExportDialog", "BackgroundComboBox", "Background", "Transparent, white, black or the wreath picture's own"},
    {"PrintExportDialog", "WreathColorComboBox", "Wreath colour",
        "The wreath's own colour, a named colour or any other"},
    {"PrintExportDialog", "QualitySpinBox", "JPEG quality", "JPEG quality, 1 to 100: higher keeps more detail"},
    {"PrintExportDialog", "ColorModeComboBox", "Colour",
        "PDF: RGB, or CMYK for print (PDF/X-4, colours through a CMYK press profile)"},
    {"PrintExportDialog", "FoilComboBox", "Foil",
        "CMYK PDF: the wreath, the text or both on a foil plate, the inks under it left out"},
    {"PrintExportDialog", "BleedSpinBox", "Bleed",
        "A margin on every side that the background fills, for PNG, JPEG and the CMYK PDF"},
    {"PrintExportDialog", "SaveButton", "", "Choose a file name and write the picture"},
    {"PrintExportDialog", "CancelButton", "", "Close without exporting"},
    {"AnimationExportDialog", "AnimationComboBox", "Animation",
        "Grow: the leaves sprout from the foot up, then the lines rise in; fade; shine: a light sweeps across the "
        "metal"},
    {"AnimationExportDialog", "DurationSpinBox", "Duration", "The clip's length in seconds, 0.1 to 60"},
    {"AnimationExportDialog", "FpsSpinBox", "Frame rate", "Frames a second, 1 to 120"},
    {"AnimationExportDialog", "EasingComboBox", "Easing", "How the clip's time runs: evenly, or slow at either end"},
    {"AnimationExportDialog", "WidthSpinBox", "Width", "The clip's width in pixels"},
    {"AnimationExportDialog", "HeightSpinBox", "Height", "The clip's height in pixels"},
    {"AnimationExportDialog", "LockCheckBox", "", "Keep the laurel's proportion of 800:443"},
    {"AnimationExportDialog", "BackgroundComboBox", "Background",
        "Transparent, white, black or the wreath picture's own; H.264 has no transparency"},
    {"AnimationExportDialog", "FormatComboBox", "Format",
        "ProRes 4444 or VP9 with transparency, H.264, or one PNG a frame"},
    {"AnimationExportDialog", "PlayButton", "", "Play the clip in the preview, or pause it"},
    {"AnimationExportDialog", "TimeSlider", "Time in the clip", "The frame the preview shows"},
    {"AnimationExportDialog", "SaveButton", "", "Choose a file name and write the clip"},
    {"AnimationExportDialog", "CancelButton", "", "Close without exporting"},
    {"OptionsForm", "LastImateCheckBox", "", "Open the last project again when Corvanta starts"},
    {"OptionsForm", "DefaultPathEdit", "Default Path", "The folder in which the file dialogs open"},
    {"OptionsForm", "Button1", "Choose the default path", "Choose the default folder"},
    {"OptionsForm", "OKButton", "", "Keep these settings"},
    {"OptionsForm", "CancelButton", "", "Close without changing the settings"},
    {"AboutForm", "OKButton", "", "Close this box"},
};

} // namespace

void DescribeDialogControls(QWidget *dialog)
{
    // The dialog's name is read once for the whole walk. Every row has a non-empty dialog name, so
    // a window with an empty object name matches no row and is left as it was.
    const QString dialogName = dialog->objectName();
    for (const ControlTip &tip : Tips) {
        // The comparison is case-sensitive, so "optionsform" would not match the OptionsForm rows.
        if (dialogName != QLatin1String(tip.dialog))
            continue;
        // findChild searches recursively by default. This finds controls that sit inside a group
        // box, such as the Options dialog's check box and path edit inside GroupBox1, not only
        // direct children. If several descendants share a name, only one of them gets the texts.
        auto *control = dialog->findChild<QWidget *>(QLatin1String(tip.control));
        if (!control)
            continue;
        // Testing the first character skips rows whose name is the empty string. Those controls
        // keep the accessible name they had, so assistive technology falls back on the control's
        // own caption, for example a check box's text.
        if (*tip.name)
            control->setAccessibleName(QLatin1String(tip.name));
        // The tooltip is set for every control that was found, whether or not the row also gave a
        // name.
        control->setToolTip(QLatin1String(tip.tip));
    }
}
