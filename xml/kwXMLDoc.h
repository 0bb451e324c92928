#pragma once
// The XML engine: object tree, parser, document component, and cursors and builders for
// large trees.
#include "xml/kwStrings.h"
#include "xml/kwXMLCursor.h"
#include "xml/kwXMLDocument.h"
#include "xml/kwXMLParse.h"
#include "xml/kwXMLTree.h"
