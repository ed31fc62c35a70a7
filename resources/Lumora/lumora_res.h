// Resource identifiers of Lumora.dll.
#pragma once
