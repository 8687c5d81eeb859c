#pragma once

class QWidget;

// Gives the controls of the program's dialogs (export, export for print and web, export animation, options, About)
// their tooltips and the names assistive technology reads, found by the dialog's and the controls' object names.
// Another window is left alone; a control that is not there is skipped.
void DescribeDialogControls(QWidget *dialog);
