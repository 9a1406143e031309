<?xml version="1.0" encoding="UTF-8"?>
<!-- Pallet placards, one letter page each: the pallet, its destination in
     large type, its content and the office of entry. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/palletplacards">
    <fo:root>
      <fo:layout-master-set>
        <fo:simple-page-master master-name="placard" page-width="8.5in" page-height="11in">
          <fo:region-body margin="0.5in"/>
        </fo:simple-page-master>
      </fo:layout-master-set>
      <fo:page-sequence master-reference="placard">
        <xsl:apply-templates select="palletplacard"/>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>

  <xsl:template match="palletplacard">
    <fo:flow flow-name="xsl-region-body">
      <fo:block-container left="0in" top="0.5in" width="7.5in" height="1in">
        <fo:block font-family="Arial" font-size="36pt" text-align="center"><xsl:value-of select="palletid"/></fo:block>
      </fo:block-container>
      <fo:block-container left="0in" top="2.5in" width="7.5in" height="3in">
        <fo:block font-family="Arial" font-size="36pt" text-align="center"><xsl:value-of select="dest"/></fo:block>
        <fo:block font-family="Arial" font-size="36pt" text-align="center" space-before="0.2in"><xsl:value-of select="destzip"/></fo:block>
        <fo:block font-family="Arial" font-size="28pt" text-align="center" space-before="0.2in"><xsl:value-of select="content"/></fo:block>
      </fo:block-container>
      <fo:block-container left="0in" top="7in" width="7.5in" height="1.5in">
        <fo:block font-family="Arial" font-size="16pt" text-align="center"><xsl:value-of select="poe"/></fo:block>
        <xsl:if test="opoe">
          <fo:block font-family="Arial" font-size="16pt" text-align="center" space-before="0.1in"><xsl:value-of select="opoe"/></fo:block>
        </xsl:if>
      </fo:block-container>
    </fo:flow>
  </xsl:template>
</xsl:stylesheet>
