/*
 * Gives each file that is not a folder the icon and type description of the MIME type matched by
 * its extension alone.
 */
#include "platform/file_listing.h"

#include <QMimeDatabase>

namespace vellumine {
namespace {

QMimeType TypeByName(const QFileInfo& info) {
  return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

}  // namespace

QIcon FileTypesByName::icon(const QFileInfo& info) const {
  if (info.isDir()) return QFileIconProvider::icon(info);
  // Uses the generic file icon when the theme has no icon of that name.
  return QIcon::fromTheme(TypeByName(info).iconName(), icon(IconType::File));
}

QString FileTypesByName::type(const QFileInfo& info) const {
  if (info.isDir()) return QFileIconProvider::type(info);
  return TypeByName(info).comment();
}

}  // namespace vellumine
