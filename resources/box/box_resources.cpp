#include "box_resources.h"

#include <QtCore/QtGlobal>

// One level more, so that the resource name given by the build is expanded first.
#define TK_INIT_RESOURCE(name) Q_INIT_RESOURCE(name)

// Q_INIT_RESOURCE must be used outside any namespace.
void tkInitBoxResources() { TK_INIT_RESOURCE(TK_BOX_RESOURCE_NAME); }
