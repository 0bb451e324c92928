#pragma once
// The XML engine: object tree, parser and document component.
#include "xml/kwStrings.h"
#include "xml/kwXMLDocument.h"
#include "xml/kwXMLParse.h"
#include "xml/kwXMLTree.h"
