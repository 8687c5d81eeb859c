// The fuzz targets read nothing from the file system: for the command line's parser no template is installed, so
// --template always takes the unknown-name path.
#include "model/ProjectTemplates.h"

QStringList ProjectTemplateFolders()
{
    return {};
}

QList<ProjectTemplate> ProjectTemplates()
{
    return {};
}

ProjectTemplate FindProjectTemplate(const QString &)
{
    return {};
}
