#pragma once

#include <QProcess>

// A user who has signed in, as the application finds one at start: the server token in the
// Secret Service. The benchmark's home gets a D-Bus session and an unlocked keyring of its own
// (never the user's), holding a made-up token; the product server's address points at a closed
// port on 127.0.0.1, so no request leaves the machine. Processes started afterwards inherit
// both. Made after BenchHome and the Qt application object; both services end when it goes.
class SignedInAccount {
public:
    SignedInAccount();
    ~SignedInAccount();

private:
    QProcess m_bus;
    QProcess m_keyring;
};
