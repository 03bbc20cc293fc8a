#include "cleanup/app.h"

int main() {
    CBraskApp app;
    return AfxWinMain();
}
