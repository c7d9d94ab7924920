#pragma once

#include <QString>
#include <QWidget>
#include <optional>

namespace quendrel {

// Asks where to save, in a dialog that opens in folder with the name suggested: the path chosen,
// or nothing where the user cancels. filter names the files offered ("PNG-Bilder (*.png)"); a
// name without a suffix is given defaultSuffix.
std::optional<QString> AskWhereToSave(QWidget& owner, const QString& title, const QString& folder,
                                      const QString& filter, const QString& defaultSuffix,
                                      const QString& suggested);

// A picture is written only under a name that says it is a PNG: raises, in the window's words,
// for a path that ends otherwise.
void RequirePngName(const QString& path);

}  // namespace quendrel
