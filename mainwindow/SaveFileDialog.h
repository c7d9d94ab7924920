#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace quendrel {

// Raises an Exception, worded for the error box, where a name chosen to save under is refused.
using TNameCheck = std::function<void(const QString& path)>;

// Asks where to save, in a dialog that opens in folder with the name suggested: the path chosen,
// or nothing where the user cancels. filter names the files offered ("PNG-Bilder (*.png)"); a
// name without a suffix is given defaultSuffix. A name that check refuses is told in the error
// box, and the dialog stays open for another.
std::optional<QString> AskWhereToSave(QWidget& owner, const QString& title, const QString& folder,
                                      const QString& filter, const QString& defaultSuffix,
                                      const QString& suggested, const TNameCheck& check);

// A picture is written only under a name that says it is a PNG: raises, in the window's words,
// for a path that ends otherwise.
void RequirePngName(const QString& path);

}  // namespace quendrel
