/* A module that the client foundation's tests load for its file name: the name rule leads from it
   to the localized resource fixture beside it (VorlixFixture75 to VorlixFixtureRes75). */
int VorlixFixtureCarrier(void)
{
    return 75;
}
