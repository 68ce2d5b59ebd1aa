#pragma once

#include <gtest/gtest.h>

#include <QString>

#include "support/local_http_server.h"

// A test standing in for the product server on 127.0.0.1 ("VESSAMOOR_API" points at it),
// with the server token's keyring item removed before and after. For *_keyring_test.cpp files.
class ProductServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the token where the account keeps it.
    void storeToken(const QString& token);

    LocalHttpServer server;
};
