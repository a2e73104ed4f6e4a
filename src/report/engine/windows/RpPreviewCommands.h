#pragma once
// The commands both preview windows share: the scroll keys that move through a page shown
// in a scroll box and on to the next or previous page at its ends, printing the snapshot
// again, and saving it as a file.

#include "report/engine/composer/RpDefine.h"

#include "platform/ui/Control.h"

class QIODevice;

namespace qx {

class TForm;
class TRvRenderPreview;
class TRvRenderPrinter;
class TRvSystem;
class TScrollBox;

// Page Up, Page Down, End, Home, Up and Down with no modifier or Ctrl alone; Left and Right
// with Ctrl (one line) or Ctrl and Shift (one box width). True when the key acted.
bool PreviewScrollKey(TScrollBox& box, TRvRenderPreview& preview, int key, TShiftState shift);

// Prints the snapshot the preview shows (or inputStream when it has none) again: first the
// page-range window, owned by the preview window, when the setups allow it; then one job,
// or one job per copy on a printer that makes one copy per job. False when the user
// cancelled the page-range window and nothing was printed.
bool PrintPreviewedSnapshot(TForm& window, TRvSystem* run, TSystemSetups setups, TRvRenderPrinter& printer,
                            TRvRenderPreview& preview, QIODevice* inputStream);

// Saves the snapshot stream under the hourglass, its position kept: the first save filter
// copies it into the file, which is refused while someone reads that file; a later one
// renders it through that active renderer.
void SaveSnapshotAs(QIODevice& stream, const QString& fileName, int filterIndex);

} // namespace qx
