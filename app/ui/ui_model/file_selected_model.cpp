/*
 * Passes the stored path to DocumentUtil at each call and keeps no result.
 */
#include "ui/ui_model/file_selected_model.h"

#include "utils/document_util.h"

QString FileSelectedModel::extension() const
{
    return DocumentUtil::getFileExtension(path);
}

QString FileSelectedModel::size() const
{
    return DocumentUtil::getFileSize(path);
}
